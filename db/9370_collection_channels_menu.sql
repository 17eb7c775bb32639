-- Menu leaves of the collection wizards (notices by e-mail, overdue titles to
-- the PBX dialler, on-line slip registration), matched by nickname, so a leaf
-- an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actFinRec', 'Contas a Receber', '1', 20);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinRec', 'actCobrancaEmail', 'Notificação de Titulos via E-mail', '0', 40);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinRec', 'ActCobrancaLis', 'Titulos em Atraso', '0', 41);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinRec', 'actRegistoBoletoOnLine', 'Registro On-Line de Boletos', '0', 42);
