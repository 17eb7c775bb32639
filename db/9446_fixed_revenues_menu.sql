-- Menu leaves of the fixed revenues screens, matched by nickname, so a leaf an
-- administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actFinRec', 'Contas a Receber', '1', 20);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinRec', 'actFinRecFixas', 'Cadastro de Receitas Fixas', '0', 30);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinRec', 'actFinRecFixasLote', 'Cadastro de Receitas Fixas em Lote', '0', 31);
