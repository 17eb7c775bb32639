-- Menu leaves of the RPS file road of service notes, under "Fiscal": the file
-- of a period, the city's return and the consultation that releases RPS.
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actVendasNotaFiscalEletronica', 'Nota Fiscal Eletrônica', '1', 40);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendasNotaFiscalEletronica', 'actNotaFiscalEletronicaEnvio', 'Envio', '0', 1);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendasNotaFiscalEletronica', 'actNotaFiscalEletronicaRetorno', 'Retorno', '0', 2);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendasNotaFiscalEletronica', 'actNotaFiscalEletronicaConsulta', 'Consulta', '0', 3);
