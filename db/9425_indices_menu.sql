-- Menu leaves of the economic indices and their values, matched by nickname, so a leaf
-- an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTTABGERMOE', 'Cadastro de Índices', '0', 70);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTTABGERVLR', 'Valores de Índices', '0', 71);
