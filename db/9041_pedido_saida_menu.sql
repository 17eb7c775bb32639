-- Menu leaves of the sales-order screen in its four ways, for new databases
-- and for those made before the screen existed; matched by nickname, so a
-- leaf an administrator already made is left as it is.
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
