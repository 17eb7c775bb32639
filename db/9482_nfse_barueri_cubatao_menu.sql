-- Menu leaves of the city files of service notes, under "Fiscal": Barueri's
-- remittance file and its return, and Cubatão's RPS file.
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendasNotaFiscalEletronica', 'actEnvioNFeBarueri', 'Envio Nota Eletronica - Barueri', '0', 10);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendasNotaFiscalEletronica', 'actRetornoNFeBarueri', 'Retorno Nota Eletronica - Barueri', '0', 11);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendasNotaFiscalEletronica', 'actEnviaNFSeCubatao', 'Enviar NFS-e', '0', 12);
