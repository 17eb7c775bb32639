-- Menu leaves of the expenses, the titles made from them and the royalties,
-- matched by nickname, so a leaf an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actFinPag', 'Contas a Pagar', '1', 21);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPag', 'actDespesa', 'Despesas', '0', 30);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPag', 'actDespesaNNF', 'Gerar Títulos de Despesa', '0', 31);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPag', 'actRoyaltiesInformacoes', 'Informações sobre Royalties', '0', 32);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPag', 'actRoyaltiesRelatorio', 'Royalties', '0', 33);
