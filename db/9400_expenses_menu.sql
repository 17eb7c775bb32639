-- Menu leaves of the expenses and of the titles made from them, matched by
-- nickname, so a leaf an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actFinPag', 'Contas a Pagar', '1', 21);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPag', 'actDespesa', 'Despesas', '0', 30);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPag', 'actDespesaNNF', 'Gerar Títulos de Despesa', '0', 31);
