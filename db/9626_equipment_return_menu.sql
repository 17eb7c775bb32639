-- The menu leaf of the equipment returns in the rental module, and the right
-- to generate a return's incoming note that the return screen checks (no menu
-- entry of its own). SP_MENU_FOLHA gives the administration cell every right.
EXECUTE PROCEDURE SP_MENU_FOLHA('actLocacao', 'actManEntradaEquipamento', 'Entrada de Equipamentos', '0', 80);
EXECUTE PROCEDURE SP_MENU_FOLHA('actManEntradaEquipamento', 'actGeraNotaEntradaEquip', 'Gera Nota Entrada Equipamento', '0', 1);
UPDATE WFATIVIDADE
  SET Parametros = '<ROOT><Definicoes><ShowMenu ValueType="String" Value="Não"/></Definicoes></ROOT>'
  WHERE Apelido = 'actGeraNotaEntradaEquip'
    AND Parametros = '<ROOT><Definicoes><ShowMenu ValueType="String" Value="Sim"/></Definicoes></ROOT>';
