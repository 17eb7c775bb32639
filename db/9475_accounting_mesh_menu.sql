-- Menu leaves of the accounting-mesh screens, matched by nickname, so a leaf
-- an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actContabil', 'ACTFINTABCONMALCON', 'Configuração da Malha Contábil', '0', 10);
EXECUTE PROCEDURE SP_MENU_FOLHA('actContabil', 'actMalhaEstoque', 'Malha Contábil de Estoque', '0', 11);
