-- Menu leaf of the products register, for new databases and for those made
-- before the screen existed; a leaf an administrator already made is left as
-- it is, and the administration cell gets every right on it.
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTCOMTABPROPRO', 'Produtos', '0', 2);
