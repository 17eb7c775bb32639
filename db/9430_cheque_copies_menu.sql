-- Menu leaf of the cheque copies wizard, matched by nickname, so a leaf an
-- administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actFinPag', 'Contas a Pagar', '1', 21);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPag', 'actFinChequesCopia', 'Cópia/Reemissão de Cheques', '0', 32);
