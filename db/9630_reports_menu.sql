-- The report generator's menu leaf ("Configurador de Relatórios", which opens
-- its home window) and the activities of its rights: categories and groups,
-- report models, printing reports, import and export of report definitions,
-- and the use of a category. SP_MENU_FOLHA puts each under its parent's
-- activity and gives the administration cell every right on it.
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTCON', 'actGR', 'Configurador de Relatórios', '0', 20);
EXECUTE PROCEDURE SP_MENU_FOLHA('actGR', 'actGREditCat', 'Editar Categorias e Grupos de Relatórios', '0', 1);
EXECUTE PROCEDURE SP_MENU_FOLHA('actGR', 'actGREditModRel', 'Editar Modelos de Relatórios', '0', 2);
EXECUTE PROCEDURE SP_MENU_FOLHA('actGR', 'actGRImpRel', 'Imprimir Relatórios', '0', 3);
EXECUTE PROCEDURE SP_MENU_FOLHA('actGR', 'actGRImportExportModRel', 'Importar e Exportar Modelos de Relatórios', '0', 4);
EXECUTE PROCEDURE SP_MENU_FOLHA('actGR', 'actGRUsaCat', 'Usar Categorias de Relatórios', '0', 5);
