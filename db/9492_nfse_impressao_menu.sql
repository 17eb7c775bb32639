-- Menu leaf of the printing and e-mailing of the issued service notes, under "Fiscal".
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actImprimeAbrasf', 'Imprimir NFS-e', '0', 43);
