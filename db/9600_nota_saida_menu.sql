-- The outgoing-note screen's menu leaf, for new databases and for those made
-- before the screen existed; matched by nickname, so a leaf an administrator
-- already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actNotaSaida', 'Nota de Venda', '0', 43);
