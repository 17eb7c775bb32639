-- The menu leaves of the monthly closing by hours, of the index
-- adjustment and its cancelling, of the commission readjustment and of the
-- freight contracts.
-- SP_MENU_FOLHA puts each under its parent's
-- activity and gives the administration cell every right on it.
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actContratoFechamento', 'Fechamento de Contratos', '0', 66);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actContratoSoftwareReajusteValores', 'Reajuste de Contratos', '0', 67);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actContratoSoftwareCancelarReajuste', 'Cancelar Reajuste de Valores', '0', 68);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actReajusteComissao', 'Reajuste de Comissão', '0', 69);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actContratoFretes', 'Contrato de Fretes', '0', 76);
