-- Menu leaf of the inventory book P7, matched by nickname, so a leaf an
-- administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actEstoque', 'actImpressaoInventarioModeloP7', 'Impressao Inventario Modelo P7', '0', 60);
