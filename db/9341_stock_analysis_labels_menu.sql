-- Menu leaves of the stock analysis (CARDEX) and of the thermal product
-- labels, matched by nickname, so a leaf an administrator already made is
-- left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actEstoque', 'actAnaliseEstoque', 'Analisador de Estoque', '0', 53);
EXECUTE PROCEDURE SP_MENU_FOLHA('actEstoque', 'actImprimeEtqTermica', 'Etiqueta Prod. - Impressora Termica', '0', 54);
