-- Menu leaves of the cheque layouts and the cheque emission wizard, matched by
-- nickname, so a leaf an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actFinPag', 'Contas a Pagar', '1', 21);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPag', 'actFinPagEmissaoCheque', 'Emissão de Cheques', '0', 30);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPag', 'actFinPagChequeLayout', 'Layout de Cheques', '0', 31);
