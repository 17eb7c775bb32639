-- Menu leaves of the release and billing of sales orders, for new databases
-- and for those made before these screens existed; matched by nickname, so a
-- leaf an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actLiberarPedidoVenda', 'Liberação de Pedidos de Venda', '0', 40);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actAnaliseCredito', 'Análise de Crédito', '0', 41);
-- The billing wizard of released orders.
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actAtendimentoPedidoVenda', 'Atendimento de Pedidos Pendentes', '0', 42);
