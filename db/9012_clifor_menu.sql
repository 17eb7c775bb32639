-- Menu leaf of the clients and suppliers register, for new databases and for
-- those made before the screen existed; a leaf an administrator already made
-- is left as it is, and the administration cell gets every right on it.
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTTABGERCLICLIFOR', 'Clientes e Fornecedores', '0', 1);
