-- The menu leaves of the NFS-e screens, and the rights they check, in the
-- order they are made: leaves of one group at the same position show in the
-- order they were made. SP_MENU_FOLHA puts each under its parent's activity
-- and gives the administration cell every right on it.
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actVendasNotaFiscalEletronica', 'Nota Fiscal Eletrônica', '1', 40);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendasNotaFiscalEletronica', 'actNotaFiscalEletronicaEnvio', 'Envio', '0', 1);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendasNotaFiscalEletronica', 'actNotaFiscalEletronicaRetorno', 'Retorno', '0', 2);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendasNotaFiscalEletronica', 'actNotaFiscalEletronicaConsulta', 'Consulta', '0', 3);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendasNotaFiscalEletronica', 'actEnvioNFeBarueri', 'Envio Nota Eletronica - Barueri', '0', 10);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendasNotaFiscalEletronica', 'actRetornoNFeBarueri', 'Retorno Nota Eletronica - Barueri', '0', 11);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendasNotaFiscalEletronica', 'actEnviaNFSeCubatao', 'Enviar NFS-e', '0', 12);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actEnviaNotaCarioca', 'Envio de NFS-e', '0', 41);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actRetornoNotaCarioca', 'Retorno de NFS-e', '0', 42);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actImprimeAbrasf', 'Imprimir NFS-e', '0', 43);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actImprimeNFSeSp', 'Imprimir NFS-e São Paulo', '0', 44);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actImprimeNFSeFortaleza', 'Imprimir NFS-e Fortaleza', '0', 45);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actNotificacaoEmailNfe', 'Notificação de NFE por e-mail', '0', 46);
