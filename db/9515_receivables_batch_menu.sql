-- Menu leaves of the receivables' batch work: settlement of many titles by
-- one payment, duplicata printing, and moving titles between collection
-- instructions and statuses; matched by nickname, so a leaf an administrator
-- already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actFinRec', 'Contas a Receber', '1', 20);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinRec', 'actFinRecBaixasEmLote', 'Baixa de Títulos a Receber em Lote', '0', 10);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinRec', 'actEmissaoDuplicata', 'Emissão de Duplicatas', '0', 50);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinRec', 'actMudaInstrucaoCobranca', 'Mudança de Instrução de Cobrança', '0', 51);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinRec', 'actMudaStatusTituloEmLote', 'Mudar Status de Título em Lote', '0', 52);
