-- Menu leaves of the bank registers, for new databases and for those made
-- before these screens existed; matched by nickname, so a leaf an
-- administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTTABGERBCO', 'Bancos', '1', 40);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGERBCO', 'ACTTABGERBCOMAN', 'Bancos', '0', 1);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGERBCO', 'ACTTABGERBCOAGE', 'Agências Bancárias', '0', 2);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGERBCO', 'ACTTABGERBCOCTA', 'Contas Correntes', '0', 3);
