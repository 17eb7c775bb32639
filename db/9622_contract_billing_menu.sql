-- The menu leaves of the contract billing wizards. SP_MENU_FOLHA puts each under
-- its parent's activity and gives the administration cell every right on it.
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actContratoSofwareGerarNota', 'Gerar Notas Para Contratos', '0', 62);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actContratoDesativaCobranca', 'Desativa Cobrança dos itens', '0', 63);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actResumoFaturamentoContrato', 'Resumo Faturamento', '0', 64);
