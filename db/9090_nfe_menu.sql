-- The menu leaves of the NF-e screens, and the rights they check, in the order
-- they are made: leaves of one group at the same position show in the order
-- they were made. SP_MENU_FOLHA puts each under its parent's activity and
-- gives the administration cell every right on it.
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actVendasNFE', 'NF-e', '1', 40);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendasNFE', 'actEnviaNfeSped', 'Envio de NF-e', '0', 1);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendasNFE', 'actRetornoNfeSped', 'Retorno de NF-e', '0', 2);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendasNFE', 'actInutNFe', 'Inútilizar NF-e', '0', 3);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendasNFE', 'actConfigNFeSefaz', 'Configurações da NF-e', '0', 4);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendasNFE', 'actImprimeDanfe', 'Impressão de DANFE', '0', 5);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendasNFE', 'actEnvioXmlLoteNFe', 'Envio de XML em Lote', '0', 6);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendasNFE', 'actTresvelNFe', 'Tresvel NF-e', '0', 7);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendasNFE', 'actOcorrenciaCartaCorrecao', 'Ocorrência de Carta de Correção', '0', 8);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendasNFE', 'actMDFe', 'MDF-e', '0', 9);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendasNFE', 'actManifestoNFe', 'Manifesto NF-e', '0', 21);
