-- Menu leaf of the commission tables by payment condition, matched by
-- nickname, so a leaf an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'ACTCOMSAITABVENCOMFORPAG', 'Comissão por Forma de Pagamento', '0', 33);
