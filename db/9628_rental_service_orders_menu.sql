-- The menu leaves of the rental service orders and of their print and
-- preventive release, in the rental module, and the rights they check.
EXECUTE PROCEDURE SP_MENU_FOLHA('actLocacao', 'actManOSLocacao', 'Ordem de Serviço - Locação', '0', 90);
EXECUTE PROCEDURE SP_MENU_FOLHA('actLocacao', 'actImpOS', 'Impressão de O.S.', '0', 100);
