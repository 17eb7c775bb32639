-- The menu leaves of the equipment exits and of the equipment service
-- contracts they leave under, in the rental module, and the rights they check.
EXECUTE PROCEDURE SP_MENU_FOLHA('actLocacao', 'actManSaidaEquipamento', 'Saída de Equipamentos', '0', 70);
EXECUTE PROCEDURE SP_MENU_FOLHA('actLocacao', 'ActVendasServicosContServ', 'Contrato de Serviço de Equipamentos', '0', 5);
