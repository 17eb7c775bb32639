-- Menu leaf of the wizard that serves released purchase requests with one
-- purchase order, matched by nickname, so a leaf an administrator already
-- made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actAtendimentoSCPorPedido', 'Atendimento de S.C. Por Pedido', '0', 21);
