-- The menu of the title import, the note import with its defaults and the
-- layout exports of products and notes, with the rights they check.
EXECUTE PROCEDURE SP_MENU_FOLHA('actConImportacoes', 'actImportaTitulos', 'Importar Titulos', '0', 5);
EXECUTE PROCEDURE SP_MENU_FOLHA('actConImportacoes', 'actImportacaoNotaNNF', 'Importação de Notas', '0', 6);
EXECUTE PROCEDURE SP_MENU_FOLHA('actConImportacoes', 'actPadroesImportPedidoNota', 'Padrões Para Importação de Notas', '0', 7);
EXECUTE PROCEDURE SP_MENU_FOLHA('actConExportacoes', 'actExportaProd', 'Exportação de Produtos', '0', 2);
EXECUTE PROCEDURE SP_MENU_FOLHA('actConExportacoes', 'actLiberacaoFiscalLayoutEdi', 'Liberação Fiscal (Layout EDI)', '0', 3);
