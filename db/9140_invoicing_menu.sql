-- The menu leaves of the invoicing screens, and the rights they check, in the
-- order they are made: leaves of one group at the same position show in the
-- order they were made. SP_MENU_FOLHA puts each under its parent's activity
-- and gives the administration cell every right on it.
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'ACTCOMSAIROM', 'Romaneios', '0', 45);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actOrdemColeta', 'Ordem de Coleta', '0', 46);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actRelatorioRomaneio', 'Emissão Romaneio', '0', 47);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actNotaSaidaEmissao', 'Emissão de Notas de Vendas', '0', 48);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actEmissaoNotaEletronica', 'Emissão de RPS', '0', 49);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actImpressaoMinutaDespacho', 'Impressão Minuta de Despacho', '0', 51);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'ActImpressaoPedidoLote', 'Impressão de Pedidos em Lote', '0', 52);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendasNFE', 'actImportarNFe', 'Importar NF-e', '0', 20);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actReprogPedidoCompra', 'Reprogramação de Pedidos', '0', 95);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actPedidoNotaComplemento', 'Complemento Nota / Pedido', '0', 96);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actGeraNFApartirNFCancelada', 'Gerar Cópia de Nota Cancelada', '0', 97);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actHistItem', 'Histórico do Item', '0', 98);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actDespesasExtrasClientes', 'Despesas Extras com Clientes', '0', 99);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actContratoIntegracao', 'Contrato de Exportação', '0', 100);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actImportaTitulosXml', 'Gerar Financeiro por XML de NF-e', '0', 80);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actNotaEntrada', 'Nota de Entrada', '0', 30);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actDevolucaoRetorno', 'Devolução / Retorno', '0', 44);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actRecepcaoBeneficiamento', 'Recepção de Materiais Beneficiados em Terceiros', '0', 45);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actRecepcaoNFTransferida', 'Recepção de NF Transferida', '0', 46);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actDevolucaoRetornoCliente', 'Devolução / Retorno (Clientes)', '0', 113);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actEnvioBeneficiamento', 'Envio de Materiais Beneficiados para Terceiros', '0', 114);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actTransferenciaMaterial', 'Transferencia Material para Filiais', '0', 115);
-- The billing wizard of released orders.
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actAtendimentoPedidoVenda', 'Atendimento de Pedidos Pendentes', '0', 42);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actNotaSaida', 'Nota de Venda', '0', 43);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actCartaCorrecao', 'Carta Correção (Nota Venda)', '0', 44);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actCartaCorrecaoE', 'Carta Correção (Nota Entrada)', '0', 44);
