-- Menu leaf of the borderô wizard, matched by nickname, so a leaf an
-- administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actFinPag', 'Contas a Pagar', '1', 21);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPag', 'actFinEmissaoBorderos', 'Emissão de Borderôs', '0', 30);
