-- Menu leaves of the billing-against-cancellation reports and of the sales
-- rankings; matched by nickname, so a leaf an administrator made stays.
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actFaturamentoProduto', 'Faturam. X Canc.Por Produto', '0', 80);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actFaturamentoCliente', 'Faturam. X Canc.Por Cliente', '0', 81);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actFaturamentoClienteAnalitico', 'Faturam. X Canc.Por Cliente (Analítico)', '0', 82);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actFaturamentoDia', 'Faturam. X Canc.Por Dia', '0', 83);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actRankingVendas', 'Ranking de Vendas', '0', 84);
