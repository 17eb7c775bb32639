-- Menu leaves of the lot groups with their serial numbers and of the product
-- lots, for new databases and for those made before these screens existed; a
-- leaf an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTPRODNRSERIE', 'Grupo Lote', '0', 9);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'actProdutoLote', 'Lote de produto', '0', 10);
