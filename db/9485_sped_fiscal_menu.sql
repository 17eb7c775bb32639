-- Menu leaf of the EFD ICMS/IPI file, under "Fiscal".
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actSpedFiscal', 'SPED - Fiscal', '0', 50);
