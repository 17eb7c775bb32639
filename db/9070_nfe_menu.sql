-- Menu leaves of the NF-e screens (sending, return, voiding, settings) under
-- the NF-e group of sales, for new databases and for those made before these
-- screens existed; matched by nickname, so a leaf an administrator already
-- made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actVendasNFE', 'NF-e', '1', 40);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendasNFE', 'actEnviaNfeSped', 'Envio de NF-e', '0', 1);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendasNFE', 'actRetornoNfeSped', 'Retorno de NF-e', '0', 2);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendasNFE', 'actInutNFe', 'Inútilizar NF-e', '0', 3);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendasNFE', 'actConfigNFeSefaz', 'Configurações da NF-e', '0', 4);
