-- Menu leaf of the return of the service notes sent to the company's city, under "Fiscal".
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actRetornoNotaCarioca', 'Retorno de NFS-e', '0', 42);
