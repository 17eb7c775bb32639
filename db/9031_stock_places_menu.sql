-- Menu leaf of the stock places register, for new databases and for those
-- made before the screen existed; matched by nickname, so a leaf an
-- administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actEstoque', 'ACTCOMESTTABLOCEST', 'Local de Estoque', '0', 20);
