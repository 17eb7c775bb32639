-- Menu leaves of the buyers, carriers, sellers and task categories, matched
-- by nickname, so a leaf an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'ACTCOMENTTABCOM', 'Compradores', '0', 40);
EXECUTE PROCEDURE SP_MENU_FOLHA('actTabGerWorkflow', 'actCategoriaTarefa', 'Categoria Tarefa', '0', 4);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'ACTCOMSAITABTRA', 'Transportadoras', '0', 50);
