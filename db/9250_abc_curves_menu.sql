-- Menu leaves of the client and product ABC curves; matched by nickname, so a
-- leaf an administrator made stays.
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actCurvaABCCliente', 'Curva ABC de Cliente', '0', 70);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actCurvaABCProdVendido', 'Curva ABC de Produtos', '0', 71);
