-- Menu leaves of the sellers' realised portfolio, the billing summary and the
-- last sales and purchases of a product; matched by nickname, so a leaf an
-- administrator made stays.
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actRelTitulosPorVendedor', 'Relatório de Carteira Realizada por Vendedor', '0', 72);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actRelatorioResumoFaturamento', 'Relatório de Resumo do Faturamento', '0', 73);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actUltimasVendasProduto', 'Últimas Vendas do Produto', '0', 74);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actUltimasComprasProduto', 'Últimas Compras do Produto', '0', 75);
