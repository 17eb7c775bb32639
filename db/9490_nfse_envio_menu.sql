-- Menu leaf of the sending of service notes to the company's city, under "Fiscal".
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actEnviaNotaCarioca', 'Envio de NFS-e', '0', 41);
