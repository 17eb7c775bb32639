-- Menu leaves of the state consumer-invoice export, the FCI registrations,
-- the SPED sale prices, the approximate-tax and CEST tables, the Sintegra
-- file and the stock book P3, matched by nickname, so a leaf an
-- administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'ACTCOMCONSINTEGRA', 'Sintegra', '0', 50);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'ActNotaFiscalPaulista', 'Nota Fiscal Paulista', '0', 51);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actModeloP3', 'Registro de Inventário Modelo P3', '0', 52);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actPrecoVendaSped', 'Preço de Venda SPED', '0', 53);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actIbptax', 'Lista IBPTAX', '0', 54);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actTabCest', 'Tabela CEST', '0', 55);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actRegFCI', 'Registro FCI', '0', 56);
