-- Menu leaf of the bank-account movements screen, matched by nickname, so a
-- leaf an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actFinCCor', 'Contas Correntes', '1', 23);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinCCor', 'actFinCCorTitulos', 'Movimentação em Contas Correntes', '0', 1);
