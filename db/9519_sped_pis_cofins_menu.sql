-- Menu leaf of the EFD-Contribuições (PIS/COFINS) file, under "Fiscal".
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actSpedPisCofins', 'SPED - Pis/Cofins', '0', 57);
