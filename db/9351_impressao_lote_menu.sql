-- Menu leaves of the manifest printout and of the batch prints of notes,
-- dispatch notes and orders, under sales; matched by nickname, so a leaf an
-- administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actRelatorioRomaneio', 'Emissão Romaneio', '0', 47);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actNotaSaidaEmissao', 'Emissão de Notas de Vendas', '0', 48);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actEmissaoNotaEletronica', 'Emissão de RPS', '0', 49);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actImpressaoMinutaDespacho', 'Impressão Minuta de Despacho', '0', 51);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'ActImpressaoPedidoLote', 'Impressão de Pedidos em Lote', '0', 52);
