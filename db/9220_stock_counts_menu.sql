-- Menu leaves of the stock counts and revaluations, matched by nickname, so a
-- leaf an administrator already made is left as it is. The two count leaves
-- open the same screen; they are apart only for the rights.
EXECUTE PROCEDURE SP_MENU_FOLHA('actEstoque', 'actContagemEstoque', 'Contagem do Estoque', '0', 40);
EXECUTE PROCEDURE SP_MENU_FOLHA('actEstoque', 'actCOMESTINV', 'Inventário Contábil', '0', 41);
EXECUTE PROCEDURE SP_MENU_FOLHA('actEstoque', 'actReavaliacaoEstq', 'Reavaliação de Estoque', '0', 42);
EXECUTE PROCEDURE SP_MENU_FOLHA('actEstoque', 'actInventSimples', 'Inventário Simples', '0', 43);
