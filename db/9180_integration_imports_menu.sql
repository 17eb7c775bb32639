-- The menu of the layout-driven imports, the party register's check after
-- them and the party exports, with the rights they check.
EXECUTE PROCEDURE SP_MENU_FOLHA('actContabil', 'actConImportacoes', 'Importações', '1', 30);
EXECUTE PROCEDURE SP_MENU_FOLHA('actConImportacoes', 'actConImportacaoProduto', 'Importação de Produtos', '0', 1);
EXECUTE PROCEDURE SP_MENU_FOLHA('actConImportacoes', 'actConImportacaoCliFor', 'Importação Clientes/Fornecedores', '0', 2);
EXECUTE PROCEDURE SP_MENU_FOLHA('actConImportacoes', 'actConImportContatos', 'Importação de Contatos', '0', 3);
EXECUTE PROCEDURE SP_MENU_FOLHA('actConImportacoes', 'actConfereImpCli', 'Conferência Importação Clientes', '0', 4);
EXECUTE PROCEDURE SP_MENU_FOLHA('actContabil', 'actConExportacoes', 'Exportações', '1', 31);
EXECUTE PROCEDURE SP_MENU_FOLHA('actConExportacoes', 'ACTCOMEXPCLIFOR', 'Pré-Clientes/Clientes/Fornecedores', '0', 1);
EXECUTE PROCEDURE SP_MENU_FOLHA('actContabil', 'actSCICLientes', 'Clientes / Fornecedores', '0', 21);
