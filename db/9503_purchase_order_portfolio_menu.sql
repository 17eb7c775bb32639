-- Menu leaf of the open purchase-order portfolio. Matched by nickname, so a
-- leaf an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actCarteiraPedidosAnalitico', 'Carteira de Pedidos Analítico', '0', 51);
