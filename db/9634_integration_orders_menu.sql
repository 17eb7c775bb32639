-- The menu of the outside order system's interchange, the web-store order
-- import and the point-of-sale link with its sales query, with the rights
-- they check. SP_MENU_FOLHA puts each under its parent's activity and gives
-- the administration cell every right on it.
EXECUTE PROCEDURE SP_MENU_FOLHA('actConImportacoes', 'actDynamicInterchange', 'Integração Kova', '0', 8);
EXECUTE PROCEDURE SP_MENU_FOLHA('actConImportacoes', 'actPedidosKovaWeb', 'Importar Pedidos KovaWeb', '0', 9);
EXECUTE PROCEDURE SP_MENU_FOLHA('actContabil', 'actConPDV', 'PDV', '1', 40);
EXECUTE PROCEDURE SP_MENU_FOLHA('actConPDV', 'actIntegracaoPDV', 'Integração PDV', '0', 1);
EXECUTE PROCEDURE SP_MENU_FOLHA('actConPDV', 'actConsVendasPDV', 'Consulta Vendas PDV', '0', 2);
