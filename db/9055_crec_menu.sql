-- Menu leaf of the receivable titles screen, matched by nickname, so a leaf an
-- administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actFinRec', 'Contas a Receber', '1', 20);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinRec', 'actFinRecTitulos', 'Títulos a Receber', '0', 1);
