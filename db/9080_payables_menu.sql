-- The menu leaves of the payables screens, and the rights they check, in the
-- order they are made: leaves of one group at the same position show in the
-- order they were made. SP_MENU_FOLHA puts each under its parent's activity
-- and gives the administration cell every right on it. The approvals, the
-- budget, the payment by a third party's cheque and the borderô sit under
-- Contas a Pagar beside the leaves they share positions with, though their
-- screens live with receivables and finance.
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actFinPag', 'Contas a Pagar', '1', 21);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPag', 'actFinPagTitulos', 'Títulos a Pagar', '0', 1);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPag', 'actFinBaixaPag', 'Baixa de Títulos a Pagar', '0', 2);

-- The right to cancel payable write-offs, given to users who are not
-- administrators through their cells (no menu leaf: the write-off list of the
-- payables screen asks for it).
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE PAI INTEGER;
  DECLARE CHAVE INTEGER;
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM WFATIVIDADE WHERE UPPER(Apelido) = 'ACTFINCPAGCANCBAIXA')) THEN
  BEGIN
    SELECT FIRST 1 PK_Atividade FROM WFATIVIDADE WHERE UPPER(Apelido) = 'ACTFINPAG' ORDER BY PK_Atividade INTO :PAI;
    CHAVE = GEN_ID(WFATIVIDADE, 1);
    INSERT INTO WFATIVIDADE (PK_Atividade, FK_Atividade, Apelido, Nome, Grupo, Parametros, Ordem, Padrao, Status)
      VALUES (:CHAVE, :PAI, 'actFinCpagCancBaixa', 'Cancelar Baixa de Títulos a Pagar', '0',
              '<ROOT><Definicoes><ShowMenu ValueType="String" Value="Não"/></Definicoes></ROOT>', 90, '0', '0');
    IF (EXISTS (SELECT 1 FROM WFCELULA WHERE PK_CELULA = 1)) THEN
      INSERT INTO WFCELULAATIVIDADE (PK_CelulaAtividade, FK_Celula, FK_Atividade, Parametros)
        VALUES (GEN_ID(WFCELULAATIVIDADE, 1), 1, :CHAVE,
                '<ROOT><Definicoes><Inclusao ValueType="String" Value="Sim"/><Alteracao ValueType="String" Value="Sim"/><Exclusao ValueType="String" Value="Sim"/></Definicoes></ROOT>');
  END
END^
SET TERM ; ^

EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPag', 'actFinPagChequeTerceiro', 'Pagamento Cheque Terceiro', '0', 30);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPag', 'actFinEmissaoBorderos', 'Emissão de Borderôs', '0', 30);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinTab', 'ACTTABGERRECDES', 'Cadastro de Receitas e  Despesas', '0', 10);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinTab', 'actFinTipoDoc', 'Tipo de Documento', '0', 11);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinTab', 'actFollowUpHist', 'Histórico de Follow-Up', '0', 12);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actFinConfig', 'Configurações', '1', 70);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinConfig', 'actFinPreferencia', 'Preferências', '0', 1);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPag', 'actDespesa', 'Despesas', '0', 30);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPag', 'actDespesaNNF', 'Gerar Títulos de Despesa', '0', 31);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPag', 'actRoyaltiesInformacoes', 'Informações sobre Royalties', '0', 32);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPag', 'actRoyaltiesRelatorio', 'Royalties', '0', 33);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPag', 'actAprovaTitulo', 'Aprovação de Titulos - Alçada', '0', 30);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPag', 'actAprovacaoFiscal', 'Aprovação de Titulos - Fiscal', '0', 31);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPag', 'actAprovacaoControladoria', 'Aprovação de Titulos - Controladoria', '0', 32);
-- The budgets, under finance.
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actGestaoOrc', 'Gestão Orçamentaria', '0', 60);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPag', 'actFinChequesCopia', 'Cópia/Reemissão de Cheques', '0', 32);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPag', 'actFinPagEmissaoCheque', 'Emissão de Cheques', '0', 30);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPag', 'actFinPagChequeLayout', 'Layout de Cheques', '0', 31);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPag', 'actFinPagBaixasEmLote', 'Baixa de Títulos a Pagar em Lote', '0', 3);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPag', 'actFinPagFixas', 'Despesas Fixas', '0', 4);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPag', 'actSolLibPagamento', 'Solicitação de Liberação de Pagamentos', '0', 35);
