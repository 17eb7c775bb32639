-- Menu leaf of the payables write-off screen, matched by nickname, so a leaf
-- an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actFinPag', 'Contas a Pagar', '1', 21);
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
