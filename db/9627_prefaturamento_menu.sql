-- The menu leaf of the pre-invoicing of the equipment contracts, in the
-- rental module.
EXECUTE PROCEDURE SP_MENU_FOLHA('actLocacao', 'actPreFaturamento', 'Pré-Faturamento', '0', 90);
