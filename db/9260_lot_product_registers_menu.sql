-- Menu leaves of the product groups and the product hierarchy levels, for new
-- databases and for those made before these screens existed; a leaf an
-- administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTCOMTABPROGRUPRO', 'Grupo de Produtos', '0', 7);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'actProdutoHierarquia', 'Hierarquia de Produtos', '0', 8);
