-- The menu leaf of the accounting package's export ("Movimentação"), and the
-- right it checks. SP_MENU_FOLHA puts it under its parent's activity and gives
-- the administration cell every right on it.
EXECUTE PROCEDURE SP_MENU_FOLHA('actContabil', 'actExportaSCOMov', 'Movimentação', '0', 20);
