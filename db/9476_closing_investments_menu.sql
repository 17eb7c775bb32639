-- Menu leaves of the system closing date and of the investments, matched by
-- nickname, so a leaf an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actContabil', 'ACTCONFechamento', '&Fechamento', '0', 1);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actFinAplicacoes', 'Aplicações', '1', 80);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinAplicacoes', 'actFinAplicTipo', '&Tipos de Aplicações', '0', 1);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinAplicacoes', 'actFinAplic', '&Aplicações', '0', 2);
