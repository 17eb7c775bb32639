-- Menu leaf of the batch write-off of payable titles, matched by nickname, so
-- a leaf an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actFinPag', 'Contas a Pagar', '1', 21);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPag', 'actFinPagBaixasEmLote', 'Baixa de Títulos a Pagar em Lote', '0', 3);
