-- Menu leaves of the received cheques: receipt against titles, payment of
-- payables with them, and their control; matched by nickname, so a leaf an
-- administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actFinRec', 'Contas a Receber', '1', 20);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actFinPag', 'Contas a Pagar', '1', 21);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinRec', 'actFinRecChequeTerceiro', 'Recebimento Cheque Terceiro', '0', 30);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinRec', 'actFinTerControle', 'Controle Cheque Terceiro', '0', 31);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPag', 'actFinPagChequeTerceiro', 'Pagamento Cheque Terceiro', '0', 30);
