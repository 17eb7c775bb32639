-- Menu leaves of the purchase listing and the purchasing map. Matched by
-- nickname, so a leaf an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actListagemCompras', 'Listagem de Compras', '0', 52);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actMapaCompras', 'Mapa de Compras', '0', 53);
