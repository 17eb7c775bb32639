-- The shipping manifests' menu leaves under sales; matched by nickname, so a
-- leaf an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'ACTCOMSAIROM', 'Romaneios', '0', 45);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actOrdemColeta', 'Ordem de Coleta', '0', 46);
