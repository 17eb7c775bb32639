-- Menu leaf of the economic indices register, matched by nickname, so a leaf
-- an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTTABGERMOE', 'Cadastro de Índices', '0', 70);
