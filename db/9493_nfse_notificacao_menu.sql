-- Menu leaves of the service notes under "Fiscal": the e-mail that tells
-- clients of their NFS-e or RPS, and the printing of the issued NFS-e as
-- opened for São Paulo and for Fortaleza.
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actImprimeNFSeSp', 'Imprimir NFS-e São Paulo', '0', 44);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actImprimeNFSeFortaleza', 'Imprimir NFS-e Fortaleza', '0', 45);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFiscal', 'actNotificacaoEmailNfe', 'Notificação de NFE por e-mail', '0', 46);
