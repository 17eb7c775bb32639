-- Menu leaf of the purchase-need wizard, matched by nickname, so a leaf an
-- administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actGerarSCestoqueminimo', 'Gerar SC por Necessidade de compra', '0', 11);
