-- Menu leaves of the purchasing road from an awarded quotation to the goods
-- receipt: the order from the quotation, its release, the physical and the
-- fiscal receipt of the supplier's note. Matched by nickname, so a leaf an
-- administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actAtendimentoCotacao', 'Atendimento de Cotação', '0', 23);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actLiberarPedidoCompra', 'Liberar Pedido de Compra', '0', 24);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actProcessarRecebimentoFisico', 'Recebimento Fisico', '0', 25);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actProcessarRecebimentoFiscal', 'Recebimento Fiscal', '0', 26);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'ACTCOMCONHTRA', 'Conhecimento de Transporte', '0', 27);
