-- Menu leaf of the import of a supplier's NF-e XML, matched by nickname, so a
-- leaf an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendasNFE', 'actImportarNFe', 'Importar NF-e', '0', 20);
