-- Menu leaves of the three approval steps of payable titles and of the
-- budgets, matched by nickname, so a leaf an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPag', 'actAprovaTitulo', 'Aprovação de Titulos - Alçada', '0', 30);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPag', 'actAprovacaoFiscal', 'Aprovação de Titulos - Fiscal', '0', 31);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPag', 'actAprovacaoControladoria', 'Aprovação de Titulos - Controladoria', '0', 32);
-- The budgets, under finance.
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actGestaoOrc', 'Gestão Orçamentaria', '0', 60);
