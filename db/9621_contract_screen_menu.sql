-- The menu leaf of the contract screen and the rights its status operations,
-- items, adjustments and charges check (no menu entry of their own).
-- SP_MENU_FOLHA puts each under its parent's activity and gives the
-- administration cell every right on it.
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actContratoManutencaoSoftware', 'Contrato de Serviços', '0', 61);
EXECUTE PROCEDURE SP_MENU_FOLHA('actContratoManutencaoSoftware', 'actContratoStatusLiberado', 'Liberar Contrato', '0', 1);
EXECUTE PROCEDURE SP_MENU_FOLHA('actContratoManutencaoSoftware', 'actContratoStatusFinalizado', 'Finalizar Contrato', '0', 2);
EXECUTE PROCEDURE SP_MENU_FOLHA('actContratoManutencaoSoftware', 'actContratoStatusCancelado', 'Cancelar Contrato', '0', 3);
EXECUTE PROCEDURE SP_MENU_FOLHA('actContratoManutencaoSoftware', 'actContratoStatusSuspender', 'Bloquear Contrato', '0', 4);
EXECUTE PROCEDURE SP_MENU_FOLHA('actContratoManutencaoSoftware', 'actContratoStatusDesbloquear', 'Desbloquear Contrato', '0', 5);
EXECUTE PROCEDURE SP_MENU_FOLHA('actContratoManutencaoSoftware', 'actContratoAprovarCobranca', 'Liberar Cobrança do Contrato', '0', 6);
EXECUTE PROCEDURE SP_MENU_FOLHA('actContratoManutencaoSoftware', 'actContratoComissao', 'Comissão do Contrato', '0', 7);
EXECUTE PROCEDURE SP_MENU_FOLHA('actContratoManutencaoSoftware', 'actFinalizarItemContrato', 'Finalizar Item de Contrato', '0', 8);
EXECUTE PROCEDURE SP_MENU_FOLHA('actContratoManutencaoSoftware', 'actBloquearItemContrato', 'Bloquear Item de Contrato', '0', 9);
EXECUTE PROCEDURE SP_MENU_FOLHA('actContratoManutencaoSoftware', 'actDesbloquearItemContrato', 'Desbloquear Item de Contrato', '0', 10);
EXECUTE PROCEDURE SP_MENU_FOLHA('actContratoManutencaoSoftware', 'actAdicionarItemContrato', 'Item Adicional de Contrato', '0', 11);
EXECUTE PROCEDURE SP_MENU_FOLHA('actContratoManutencaoSoftware', 'actAlterarUltimoReajusteContrato', 'Alterar Reajuste de Contrato', '0', 12);
EXECUTE PROCEDURE SP_MENU_FOLHA('actContratoManutencaoSoftware', 'actDesativarUltimoReajusteContrato', 'Eliminar Reajuste de Contrato', '0', 13);
EXECUTE PROCEDURE SP_MENU_FOLHA('actContratoManutencaoSoftware', 'actAlterarVlrUltimoReajusteContrato', 'Reajuste Manual de Contrato', '0', 14);
EXECUTE PROCEDURE SP_MENU_FOLHA('actContratoManutencaoSoftware', 'actAlterarUltimaCobrancaContrato', 'Alterar Última Cobrança', '0', 15);
EXECUTE PROCEDURE SP_MENU_FOLHA('actContratoManutencaoSoftware', 'actDesativarUltimaCobrancaContrato', 'Desativar Última Cobrança', '0', 16);
EXECUTE PROCEDURE SP_MENU_FOLHA('actContratoManutencaoSoftware', 'actRenumerarUltimaCobrancaContrato', 'Renumerar Última Cobrança', '0', 17);
EXECUTE PROCEDURE SP_MENU_FOLHA('actContratoManutencaoSoftware', 'actApagarUltimaCobrancaContrato', 'Apagar Última Cobrança', '0', 18);
-- The rights are not menu entries.
UPDATE WFATIVIDADE
  SET Parametros = '<ROOT><Definicoes><ShowMenu ValueType="String" Value="Não"/></Definicoes></ROOT>'
  WHERE Apelido IN ('actContratoStatusLiberado', 'actContratoStatusFinalizado', 'actContratoStatusCancelado',
                    'actContratoStatusSuspender', 'actContratoStatusDesbloquear', 'actContratoAprovarCobranca',
                    'actContratoComissao', 'actFinalizarItemContrato', 'actBloquearItemContrato',
                    'actDesbloquearItemContrato', 'actAdicionarItemContrato', 'actAlterarUltimoReajusteContrato',
                    'actDesativarUltimoReajusteContrato', 'actAlterarVlrUltimoReajusteContrato',
                    'actAlterarUltimaCobrancaContrato', 'actDesativarUltimaCobrancaContrato',
                    'actRenumerarUltimaCobrancaContrato', 'actApagarUltimaCobrancaContrato')
    AND Parametros = '<ROOT><Definicoes><ShowMenu ValueType="String" Value="Sim"/></Definicoes></ROOT>';
