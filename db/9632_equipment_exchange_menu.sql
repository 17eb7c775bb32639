-- The menu leaf of the equipment exchanges in the rental module.
EXECUTE PROCEDURE SP_MENU_FOLHA('actLocacao', 'actManTrocaEquipamento', 'Troca de Equipamentos', '0', 81);
