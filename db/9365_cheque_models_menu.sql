-- Menu leaf of the cheque models, matched by nickname, so a leaf an
-- administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGERBCO', 'ACTTABGERBCOMCHE', 'Manutenção de Modelos de Cheques', '0', 5);
