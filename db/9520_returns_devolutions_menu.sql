-- Menu leaves of the return wizards: goods coming back on an incoming note
-- (the return, the reception of processed material, the reception of a
-- transferred note) and goods going back on an outgoing note (the return to a
-- client, the return of processed material, the transfer of material to
-- another company of the group); matched by nickname, so a leaf an
-- administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actDevolucaoRetorno', 'Devolução / Retorno', '0', 44);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actRecepcaoBeneficiamento', 'Recepção de Materiais Beneficiados em Terceiros', '0', 45);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actRecepcaoNFTransferida', 'Recepção de NF Transferida', '0', 46);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actDevolucaoRetornoCliente', 'Devolução / Retorno (Clientes)', '0', 113);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actEnvioBeneficiamento', 'Envio de Materiais Beneficiados para Terceiros', '0', 114);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actTransferenciaMaterial', 'Transferencia Material para Filiais', '0', 115);
