-- Menu leaves of the return wizard (goods coming back on an incoming note),
-- matched by nickname, so a leaf an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actDevolucaoRetorno', 'Devolução / Retorno', '0', 44);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actRecepcaoBeneficiamento', 'Recepção de Materiais Beneficiados em Terceiros', '0', 45);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actRecepcaoNFTransferida', 'Recepção de NF Transferida', '0', 46);
