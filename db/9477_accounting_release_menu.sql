-- Menu leaf of the accounting-release wizard, matched by nickname, so a leaf
-- an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actContabil', 'ACTCONEXPLIBCON', 'Liberação Contábil', '0', 12);
