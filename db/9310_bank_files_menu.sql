-- The bank files' screens: the layout editor under "Configurações", the
-- collection profiles under "Recebimento Eletrônico" and the supplier-payment
-- profiles under "Pagamento Eletrônico".
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTCON', 'actEditorEDI', 'Editor de Layout de EDI', '0', 9);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actFinRec', 'Contas a Receber', '1', 20);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinRec', 'ActFinRecCNAB', 'Recebimento Eletrônico', '1', 40);
EXECUTE PROCEDURE SP_MENU_FOLHA('ActFinRecCNAB', 'actFinRecTabCNAB_CFG', 'Configuração', '0', 1);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actFinPag', 'Contas a Pagar', '1', 21);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPag', 'actFinPagFor', 'Pagamento Eletrônico', '1', 40);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPagFor', 'actFinPagForConfig', 'Configuração', '0', 1);
