-- Menu leaf of the batch processes of the simple inventories, matched by
-- nickname, so a leaf an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actEstoque', 'actProcInventSimples', 'Processos Inventário Simples', '0', 44);
