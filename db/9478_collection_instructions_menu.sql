-- The collection instructions' register under the finance tables and the
-- slips on pre-printed forms under the receivables; matched by nickname, so a
-- leaf an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinTab', 'actFinTabInstrucaoCobranca', 'Instrução de Cobrança', '0', 70);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinRec', 'actFinRecBoletos', 'Emissão de Boletos', '0', 61);
