-- Menu leaves of the profit distribution (rules and report) and of the
-- accumulated-index report; matched by nickname, so a leaf an administrator
-- already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actFinDistLuc', 'Distribuição de Lucros', '1', 85);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinDistLuc', 'actFinRateioDistLuc', 'Rateio de Distribuição de Lucros', '0', 10);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinDistLuc', 'actFinRelDistLuc', 'Relatório de Distribuição de Lucros', '0', 20);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actFinFluxoCaixa', 'Fluxo de Caixa', '1', 24);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinFluxoCaixa', 'actConsultaIndiceAcumulado', 'Consulta Indice Acumulado', '0', 90);
