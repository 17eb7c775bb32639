-- The menu leaves of the purchasing screens, and the rights they check, in the
-- order they are made: leaves of one group at the same position show in the
-- order they were made. SP_MENU_FOLHA puts each under its parent's activity
-- and gives the administration cell every right on it.
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actGerarSCestoqueminimo', 'Gerar SC por Necessidade de compra', '0', 11);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actSC', 'S.C.', '0', 10);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actPedidoCompra', 'Pedido de Compra', '0', 20);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actRM', 'Requisição de Materiais', '0', 5);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actRmFinalidade', 'Finalidade para Requisição de Material', '0', 6);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actAtendimentoRM', 'Atendimento de Req. de Materiais', '0', 7);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actAtendimentoSCPorPedido', 'Atendimento de S.C. Por Pedido', '0', 21);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actCotacao', 'Cotação de Compra', '0', 22);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actAtendimentoPedidoCompra', 'Atendimento Pedido de Compra', '0', 21);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actAtendimentoCotacao', 'Atendimento de Cotação', '0', 23);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actLiberarPedidoCompra', 'Liberar Pedido de Compra', '0', 24);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actProcessarRecebimentoFisico', 'Recebimento Fisico', '0', 25);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actProcessarRecebimentoFiscal', 'Recebimento Fiscal', '0', 26);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'ACTCOMCONHTRA', 'Conhecimento de Transporte', '0', 27);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actLiberarRequisicaoMaterial', 'Liberação de Requisição de Material', '0', 8);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actPrioridadeAtendRM', 'Prioridade de RM', '0', 9);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actLiberarSc', 'Liberar S.C.', '0', 12);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actAtendimentoSCPorCotacao', 'Atendimento de S.C. Por Cotação', '0', 28);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actRelatoriosRecebimentoFiscal', 'Relatorios de Notas de Entrada', '0', 50);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actCarteiraPedidosAnalitico', 'Carteira de Pedidos Analítico', '0', 51);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actListagemCompras', 'Listagem de Compras', '0', 52);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actMapaCompras', 'Mapa de Compras', '0', 53);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actCurvaABCFornecedor', 'Curva ABC Fornecedor', '0', 60);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actCotacaoRelatorioNNF', 'Emissão de Cotações', '0', 61);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actConsultaProdReserva', 'Consulta Produtos em Reserva', '0', 62);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actConsultaReserva', 'Consulta Produtos reservados', '0', 63);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actRelSugestaoCompra', 'Sugestão de Compra', '0', 64);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actRelImplantacaoSaldo', 'Relatório de Implantacao de Saldo', '0', 65);
