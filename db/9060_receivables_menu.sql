-- The menu leaves of the receivables screens, and the rights they check, in
-- the order they are made: leaves of one group at the same position show in
-- the order they were made. SP_MENU_FOLHA puts each under its parent's
-- activity and gives the administration cell every right on it. The
-- "Recebimento Eletrônico" group comes before the collection leaves it shares
-- a position with; the bank files menu fills it.
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actFinRec', 'Contas a Receber', '1', 20);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinRec', 'actFinRecTitulos', 'Títulos a Receber', '0', 1);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinRec', 'actFinRecChequeTerceiro', 'Recebimento Cheque Terceiro', '0', 30);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinRec', 'actFinTerControle', 'Controle Cheque Terceiro', '0', 31);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actRelTitulosPorVendedor', 'Relatório de Carteira Realizada por Vendedor', '0', 72);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinRec', 'ActFinRecCNAB', 'Recebimento Eletrônico', '1', 40);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinRec', 'actCobrancaEmail', 'Notificação de Titulos via E-mail', '0', 40);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinRec', 'ActCobrancaLis', 'Titulos em Atraso', '0', 41);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinRec', 'actRegistoBoletoOnLine', 'Registro On-Line de Boletos', '0', 42);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinRec', 'actFinRecFixas', 'Cadastro de Receitas Fixas', '0', 30);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinRec', 'actFinRecFixasLote', 'Cadastro de Receitas Fixas em Lote', '0', 31);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinRec', 'actFinRecEnviarBoleto', 'Gerar / Enviar Boletos', '0', 60);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinRec', 'actFinRecBaixasEmLote', 'Baixa de Títulos a Receber em Lote', '0', 10);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinRec', 'actEmissaoDuplicata', 'Emissão de Duplicatas', '0', 50);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinRec', 'actMudaInstrucaoCobranca', 'Mudança de Instrução de Cobrança', '0', 51);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinRec', 'actMudaStatusTituloEmLote', 'Mudar Status de Título em Lote', '0', 52);
