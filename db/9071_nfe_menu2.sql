-- Menu leaves of the DANFE printing, the batch XML e-mail, the XML backup and
-- the correction-letter occurrence codes, under the NF-e group of sales.
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendasNFE', 'actImprimeDanfe', 'Impressão de DANFE', '0', 5);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendasNFE', 'actEnvioXmlLoteNFe', 'Envio de XML em Lote', '0', 6);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendasNFE', 'actTresvelNFe', 'Tresvel NF-e', '0', 7);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendasNFE', 'actOcorrenciaCartaCorrecao', 'Ocorrência de Carta de Correção', '0', 8);
