-- The menu leaves of the sales screens, and the rights they check, in the
-- order they are made: leaves of one group at the same position show in the
-- order they were made. SP_MENU_FOLHA puts each under its parent's activity
-- and gives the administration cell every right on it.
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'ACTCOMSAITABPR', 'Listas de preço', '0', 30);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'ACTCOMSAITABPRP', 'Preço Promocional', '0', 31);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'ACTCOMTABCONPAG', 'Condições de Pagamento', '0', 32);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actPedidoSaida', 'Pedido de Venda', '0', 10);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actOrcamento', 'Orçamento (Propostas)', '0', 11);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actOrcamentoPDV', 'Orçamento - PDV', '0', 12);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actOrcamentoAvanc', 'Orçamento Avançado', '0', 13);
-- The rights the screen's operations check; they open no screen of their own,
-- so their leaves stay out of the menu.
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actCancelarPedVenda', 'Cancelar Pedido de Venda', '0', 60);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actFinalizaPedVenda', 'Finalizar Pedido de Venda', '0', 61);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actEstornarLibPedVenda', 'Estornar Liberação de Pedido de Venda', '0', 62);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actLiberaOrcamento', 'Liberar Orçamento', '0', 63);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actEstornarLibOrc', 'Estornar Liberação de Orçamento', '0', 64);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actCancelaOrcamento', 'Cancelar Orçamento', '0', 65);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actImprimirPreFaturamento', 'Imprimir Pré Faturamento', '0', 50);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'ACTCOMSAITABVENCOMFORPAG', 'Comissão por Forma de Pagamento', '0', 33);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actComissoesGerar', 'Gerar comissões', '0', 40);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actComissoes', 'Comissões', '0', 41);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actRegraBonus', 'Regras de Bonificação', '0', 42);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actComissoesGerarFinanceiro', 'Gerar financeiro comissões', '0', 43);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actRelatorioComissoes', 'Relatório de comissões', '0', 45);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actComissaoConsultaSintetica', 'Consulta das comissões geradas', '0', 46);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actFaturamentoProduto', 'Faturam. X Canc.Por Produto', '0', 80);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actFaturamentoCliente', 'Faturam. X Canc.Por Cliente', '0', 81);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actFaturamentoClienteAnalitico', 'Faturam. X Canc.Por Cliente (Analítico)', '0', 82);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actFaturamentoDia', 'Faturam. X Canc.Por Dia', '0', 83);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actRankingVendas', 'Ranking de Vendas', '0', 84);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actCurvaABCCliente', 'Curva ABC de Cliente', '0', 70);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actCurvaABCProdVendido', 'Curva ABC de Produtos', '0', 71);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actRelatorioResumoFaturamento', 'Relatório de Resumo do Faturamento', '0', 73);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actUltimasVendasProduto', 'Últimas Vendas do Produto', '0', 74);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actUltimasComprasProduto', 'Últimas Compras do Produto', '0', 75);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTPRODNRSERIE', 'Grupo Lote', '0', 9);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'actProdutoLote', 'Lote de produto', '0', 10);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actLiberarMultiplosOrcamentos', 'Liberação Multipla de Orçamentos', '0', 95);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actLiberarPedidoVenda', 'Liberação de Pedidos de Venda', '0', 40);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actAnaliseCredito', 'Análise de Crédito', '0', 41);
