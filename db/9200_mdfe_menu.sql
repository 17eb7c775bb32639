-- Menu leaf of the MDF-e screen, matched by nickname, so a leaf an
-- administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendasNFE', 'actMDFe', 'MDF-e', '0', 9);
