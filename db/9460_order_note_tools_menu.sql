-- Menu leaves of the small screens around orders and notes: the batch
-- release of quotations, the replanning of purchase deliveries, the
-- order/note complements, the copy of a cancelled note, the item histories,
-- the clients' extra expenses and the export kinds; matched by nickname, so a
-- leaf an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actLiberarMultiplosOrcamentos', 'Liberação Multipla de Orçamentos', '0', 95);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actReprogPedidoCompra', 'Reprogramação de Pedidos', '0', 95);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actPedidoNotaComplemento', 'Complemento Nota / Pedido', '0', 96);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actGeraNFApartirNFCancelada', 'Gerar Cópia de Nota Cancelada', '0', 97);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actHistItem', 'Histórico do Item', '0', 98);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actDespesasExtrasClientes', 'Despesas Extras com Clientes', '0', 99);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actContratoIntegracao', 'Contrato de Exportação', '0', 100);
