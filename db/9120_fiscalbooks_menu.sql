-- The menu leaves of the fiscal books and accounting screens, and the rights
-- they check, in the order they are made: leaves of one group at the same
-- position show in the order they were made. SP_MENU_FOLHA puts each under its
-- parent's activity and gives the administration cell every right on it.
EXECUTE PROCEDURE SP_MENU_FOLHA('actEstoque', 'actImpressaoInventarioModeloP7', 'Impressao Inventario Modelo P7', '0', 60);
EXECUTE PROCEDURE SP_MENU_FOLHA('actContabil', 'ACTFINTABCONMALCON', 'Configuração da Malha Contábil', '0', 10);
EXECUTE PROCEDURE SP_MENU_FOLHA('actContabil', 'actMalhaEstoque', 'Malha Contábil de Estoque', '0', 11);
EXECUTE PROCEDURE SP_MENU_FOLHA('actContabil', 'ACTCONEXPLIBCON', 'Liberação Contábil', '0', 12);
EXECUTE PROCEDURE SP_MENU_FOLHA('actContabil', 'actLiberacaoFiscal', 'Liberação Fiscal (N)', '0', 13);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'ACTCOMCONSINTEGRA', 'Sintegra', '0', 50);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'ActNotaFiscalPaulista', 'Nota Fiscal Paulista', '0', 51);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actModeloP3', 'Registro de Inventário Modelo P3', '0', 52);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actPrecoVendaSped', 'Preço de Venda SPED', '0', 53);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actIbptax', 'Lista IBPTAX', '0', 54);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actTabCest', 'Tabela CEST', '0', 55);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actRegFCI', 'Registro FCI', '0', 56);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actSpedFiscal', 'SPED - Fiscal', '0', 50);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actVendasImportarDadosMFD', 'Importar Dados MFD', '0', 62);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actMapaResumoECF', 'Mapa Resumo ECF', '0', 63);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actEcf', 'Cadastro de ECF', '0', 60);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actVendasPDVConsultaDadosMFD', 'Consultar Dados MFD', '0', 64);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actVendasPDVCadastroMFD', 'Cadastro de Máquinas', '0', 61);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actReducaoZ', 'Redução Z', '0', 65);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actSpedPisCofins', 'SPED - Pis/Cofins', '0', 57);
