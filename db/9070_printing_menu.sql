-- The menu leaves of the printing and label screens, and the rights they
-- check, in the order they are made: leaves of one group at the same position
-- show in the order they were made. SP_MENU_FOLHA puts each under its parent's
-- activity and gives the administration cell every right on it.
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTCON', 'actLayoutImpressao', 'Layouts de Impressão', '0', 8);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'actModeloEtiqueta', 'Modelo Etiqueta', '0', 90);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'actImprimeEtiqueta', 'Impressão de Etiqueta', '0', 91);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'actDadosEtiqueta', 'Dados Etiqueta', '0', 92);
EXECUTE PROCEDURE SP_MENU_FOLHA('actEstoque', 'actImprimeEtiquetaPro', 'Etiqueta de Produtos', '0', 55);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actEtiquetaImpFaturamento', 'Impressão de Etiquetas para Faturamento', '0', 90);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actEtiquetaImpFaturamentoContServic', 'Impressão de Etiq. p/Faturam. (Contrato)', '0', 91);
