-- Menu leaves of the finance preferences and of the finance tables: revenue
-- and expense classifications, document kinds and follow-up histories;
-- matched by nickname, so a leaf an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actFinTab', 'Tabelas', '1', 60);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinTab', 'ACTTABGERRECDES', 'Cadastro de Receitas e  Despesas', '0', 10);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinTab', 'actFinTipoDoc', 'Tipo de Documento', '0', 11);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinTab', 'actFollowUpHist', 'Histórico de Follow-Up', '0', 12);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actFinConfig', 'Configurações', '1', 70);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinConfig', 'actFinPreferencia', 'Preferências', '0', 1);
