-- The supplier-payment return wizard under "Pagamento Eletrônico".
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPagFor', 'actFinPagForRetorno', 'Retorno', '0', 3);
