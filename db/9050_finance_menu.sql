-- The menu leaves of the finance screens, and the rights they check, in the
-- order they are made: leaves of one group at the same position show in the
-- order they were made. SP_MENU_FOLHA puts each under its parent's activity
-- and gives the administration cell every right on it.
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTTABGERBCO', 'Bancos', '1', 40);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGERBCO', 'ACTTABGERBCOMAN', 'Bancos', '0', 1);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGERBCO', 'ACTTABGERBCOAGE', 'Agências Bancárias', '0', 2);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGERBCO', 'ACTTABGERBCOCTA', 'Contas Correntes', '0', 3);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTTABGERCENCUS', 'Centro de Custos', '0', 41);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actFinTab', 'Tabelas', '1', 60);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinTab', 'actFinTabApropFinan', 'Apropriação Financeira', '0', 1);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinTab', 'actFinTabApropFinanGrupo', 'Grupo de Apropriação Financeira', '0', 2);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGERBCO', 'ACTTABGERBCOMCHE', 'Manutenção de Modelos de Cheques', '0', 5);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actFinCCor', 'Contas Correntes', '1', 23);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinCCor', 'actFinCCorTitulos', 'Movimentação em Contas Correntes', '0', 1);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTTABGERMOE', 'Cadastro de Índices', '0', 70);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTTABGERVLR', 'Valores de Índices', '0', 71);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinCCor', 'actFinTransferenciaEntreContas', 'Transferência entre Contas Correntes', '0', 2);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinCCor', 'actFinProcConciliacao', 'Conciliação Bancária', '0', 3);
EXECUTE PROCEDURE SP_MENU_FOLHA('actContabil', 'ACTCONFechamento', '&Fechamento', '0', 1);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actFinAplicacoes', 'Aplicações', '1', 80);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinAplicacoes', 'actFinAplicTipo', '&Tipos de Aplicações', '0', 1);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinAplicacoes', 'actFinAplic', '&Aplicações', '0', 2);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinTab', 'actFinTabInstrucaoCobranca', 'Instrução de Cobrança', '0', 70);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actFinFluxoCaixa', 'Fluxo de Caixa', '1', 40);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinFluxoCaixa', 'actFinFluxo', 'Emissão do Fluxo de Caixa', '0', 1);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actFinDistLuc', 'Distribuição de Lucros', '1', 85);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinDistLuc', 'actFinRateioDistLuc', 'Rateio de Distribuição de Lucros', '0', 10);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinDistLuc', 'actFinRelDistLuc', 'Relatório de Distribuição de Lucros', '0', 20);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinFluxoCaixa', 'actConsultaIndiceAcumulado', 'Consulta Indice Acumulado', '0', 90);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinFluxoCaixa', 'actfinplanoApropAlternativo', 'Plano de Apropriação Financeira Alternativo', '0', 80);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinFluxoCaixa', 'actFluxoApropriacao', 'Fluxo por Apropriação', '0', 20);
