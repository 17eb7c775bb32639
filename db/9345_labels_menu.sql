-- Menu leaves of the label models, the label data, the address, product
-- and billing labels, matched by nickname, so a leaf an administrator
-- already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'actModeloEtiqueta', 'Modelo Etiqueta', '0', 90);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'actImprimeEtiqueta', 'Impressão de Etiqueta', '0', 91);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'actDadosEtiqueta', 'Dados Etiqueta', '0', 92);
EXECUTE PROCEDURE SP_MENU_FOLHA('actEstoque', 'actImprimeEtiquetaPro', 'Etiqueta de Produtos', '0', 55);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actEtiquetaImpFaturamento', 'Impressão de Etiquetas para Faturamento', '0', 90);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actEtiquetaImpFaturamentoContServic', 'Impressão de Etiq. p/Faturam. (Contrato)', '0', 91);
