-- The menu leaves of the technical call and of the maintenance service
-- order, in the rental module, and the rights they check.
EXECUTE PROCEDURE SP_MENU_FOLHA('actLocacao', 'actManChamadoTecnico', 'Chamado Técnico', '0', 92);
EXECUTE PROCEDURE SP_MENU_FOLHA('actLocacao', 'actManOSManutencao', 'Ordem de Serviço - Manutenção', '0', 94);
