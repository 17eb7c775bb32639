-- Menu leaves of the wizards that send goods held for others back on an
-- outgoing note: the return to a client, the return of processed material
-- and the transfer of material to another company of the group; matched by
-- nickname, so a leaf an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actDevolucaoRetornoCliente', 'Devolução / Retorno (Clientes)', '0', 113);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actEnvioBeneficiamento', 'Envio de Materiais Beneficiados para Terceiros', '0', 114);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actTransferenciaMaterial', 'Transferencia Material para Filiais', '0', 115);
