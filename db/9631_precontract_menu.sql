-- The menu leaves of the pre-clients, the pre-contract release and the
-- print of an equipment service contract, and the rights they check.
EXECUTE PROCEDURE SP_MENU_FOLHA('actLocacao', 'ACTTABGERPRECLI', 'Pré-Cliente / Fornecedor', '0', 90);
EXECUTE PROCEDURE SP_MENU_FOLHA('actLocacao', 'actVendasServicosLibPreCont', 'Liberação de Pré-Contrato', '0', 91);
EXECUTE PROCEDURE SP_MENU_FOLHA('actLocacao', 'ActImpContServ', 'Imprimir contrato de serviço', '0', 92);
