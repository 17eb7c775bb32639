-- Menu leaves of the supplier ABC curve, the quotation sheets and the stock
-- queries of purchasing. Matched by nickname, so a leaf an administrator
-- already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actCurvaABCFornecedor', 'Curva ABC Fornecedor', '0', 60);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actCotacaoRelatorioNNF', 'Emissão de Cotações', '0', 61);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actConsultaProdReserva', 'Consulta Produtos em Reserva', '0', 62);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actConsultaReserva', 'Consulta Produtos reservados', '0', 63);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actRelSugestaoCompra', 'Sugestão de Compra', '0', 64);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actRelImplantacaoSaldo', 'Relatório de Implantacao de Saldo', '0', 65);
