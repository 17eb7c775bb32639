-- The supplier-payment remittance wizard under "Pagamento Eletrônico" and the
-- release request of titles beyond the user's approval limit under
-- "Contas a Pagar".
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actFinPag', 'Contas a Pagar', '1', 21);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPag', 'actFinPagFor', 'Pagamento Eletrônico', '1', 40);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPagFor', 'actFinPagForEnvio', 'Envio', '0', 2);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPag', 'actSolLibPagamento', 'Solicitação de Liberação de Pagamentos', '0', 35);
