-- Menu leaves of the stock movement and balance queries and the average
-- consumption screen, matched by nickname, so a leaf an administrator
-- already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actEstoque', 'ACTCOMESTCONMOVEST', 'Movimento Estoque', '0', 50);
EXECUTE PROCEDURE SP_MENU_FOLHA('actEstoque', 'ACTCOMESTCONSALEST', 'Saldo Estoque', '0', 51);
EXECUTE PROCEDURE SP_MENU_FOLHA('actEstoque', 'actConsumoMedio', 'Consumo Médio', '0', 52);
