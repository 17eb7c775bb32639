-- The menu leaves of the stock screens, and the rights they check, in the
-- order they are made: leaves of one group at the same position show in the
-- order they were made. SP_MENU_FOLHA puts each under its parent's activity
-- and gives the administration cell every right on it.
EXECUTE PROCEDURE SP_MENU_FOLHA('actEstoque', 'ACTCONESTTABOPERFISICA', 'Operação Física', '0', 10);
EXECUTE PROCEDURE SP_MENU_FOLHA('actEstoque', 'ACTCOMESTTABLOCEST', 'Local de Estoque', '0', 20);
EXECUTE PROCEDURE SP_MENU_FOLHA('actEstoque', 'actSimulaNecessidadeMateriaPrima', 'Simulação de Necessidade de Matéria Prima', '0', 30);
EXECUTE PROCEDURE SP_MENU_FOLHA('actEstoque', 'actManControleLote', 'Controle de Lotes', '0', 40);
EXECUTE PROCEDURE SP_MENU_FOLHA('actEstoque', 'actContagemEstoque', 'Contagem do Estoque', '0', 40);
EXECUTE PROCEDURE SP_MENU_FOLHA('actEstoque', 'actCOMESTINV', 'Inventário Contábil', '0', 41);
EXECUTE PROCEDURE SP_MENU_FOLHA('actEstoque', 'actReavaliacaoEstq', 'Reavaliação de Estoque', '0', 42);
EXECUTE PROCEDURE SP_MENU_FOLHA('actEstoque', 'actInventSimples', 'Inventário Simples', '0', 43);
EXECUTE PROCEDURE SP_MENU_FOLHA('actEstoque', 'ACTCOMESTCONINT', 'Controle Interno', '0', 45);
EXECUTE PROCEDURE SP_MENU_FOLHA('actEstoque', 'actImplantacaoSaldo', 'Implantacao de Saldo', '0', 46);
EXECUTE PROCEDURE SP_MENU_FOLHA('actEstoque', 'actProcInventSimples', 'Processos Inventário Simples', '0', 44);
EXECUTE PROCEDURE SP_MENU_FOLHA('actEstoque', 'ACTCOMESTCONMOVEST', 'Movimento Estoque', '0', 50);
EXECUTE PROCEDURE SP_MENU_FOLHA('actEstoque', 'ACTCOMESTCONSALEST', 'Saldo Estoque', '0', 51);
EXECUTE PROCEDURE SP_MENU_FOLHA('actEstoque', 'actConsumoMedio', 'Consumo Médio', '0', 52);
EXECUTE PROCEDURE SP_MENU_FOLHA('actEstoque', 'actAnaliseEstoque', 'Analisador de Estoque', '0', 53);
EXECUTE PROCEDURE SP_MENU_FOLHA('actEstoque', 'actImprimeEtqTermica', 'Etiqueta Prod. - Impressora Termica', '0', 54);
