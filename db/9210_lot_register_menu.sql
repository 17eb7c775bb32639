-- Menu leaf of the lot register, for new databases and for those made before
-- the screen existed; matched by nickname, so a leaf an administrator already
-- made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actEstoque', 'actManControleLote', 'Controle de Lotes', '0', 40);
