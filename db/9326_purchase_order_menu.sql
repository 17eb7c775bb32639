-- Menu leaf of the purchase-order screen, matched by nickname, so a leaf an
-- administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actPedidoCompra', 'Pedido de Compra', '0', 20);
