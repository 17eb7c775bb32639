-- The menu leaves of the workflow registers, and the rights they check, in the
-- order they are made: leaves of one group at the same position show in the
-- order they were made. SP_MENU_FOLHA puts each under its parent's activity
-- and gives the administration cell every right on it.
EXECUTE PROCEDURE SP_MENU_FOLHA('actTabGerWorkflow', 'actCategoriaTarefa', 'Categoria Tarefa', '0', 4);
