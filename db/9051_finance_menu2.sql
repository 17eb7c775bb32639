-- Menu leaves of the cost centres and the chart of appropriations, matched by
-- nickname, so a leaf an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTTABGERCENCUS', 'Centro de Custos', '0', 41);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actFinTab', 'Tabelas', '1', 60);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinTab', 'actFinTabApropFinan', 'Apropriação Financeira', '0', 1);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinTab', 'actFinTabApropFinanGrupo', 'Grupo de Apropriação Financeira', '0', 2);
