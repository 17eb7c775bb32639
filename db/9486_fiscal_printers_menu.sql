-- Menu leaves of the fiscal printers, under "Fiscal".
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actVendasImportarDadosMFD', 'Importar Dados MFD', '0', 62);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actMapaResumoECF', 'Mapa Resumo ECF', '0', 63);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actEcf', 'Cadastro de ECF', '0', 60);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actVendasPDVConsultaDadosMFD', 'Consultar Dados MFD', '0', 64);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actVendasPDVCadastroMFD', 'Cadastro de Máquinas', '0', 61);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actReducaoZ', 'Redução Z', '0', 65);
