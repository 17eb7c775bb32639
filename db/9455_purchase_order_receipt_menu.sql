-- Menu leaf of the receipt of purchase orders, matched by nickname, so a leaf
-- an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actAtendimentoPedidoCompra', 'Atendimento Pedido de Compra', '0', 21);
