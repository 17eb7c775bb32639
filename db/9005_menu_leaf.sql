-- One menu leaf, for the areas' menu scripts: the leaf goes under the activity
-- of the parent nickname unless a leaf of that nickname exists (an
-- administrator's own leaf is left as it is), and the administration cell gets
-- every right on a leaf added here.
SET TERM ^ ;
CREATE OR ALTER PROCEDURE SP_MENU_FOLHA (
  PAIAPELIDO VARCHAR(60),
  APELIDO VARCHAR(60),
  NOME VARCHAR(100),
  GRUPO CHAR(1),
  ORDEM INTEGER)
AS
  DECLARE PAI INTEGER;
  DECLARE CHAVE INTEGER;
BEGIN
  PAI = NULL;
  SELECT FIRST 1 PK_Atividade FROM WFATIVIDADE WHERE UPPER(Apelido) = UPPER(:PAIAPELIDO) ORDER BY PK_Atividade
    INTO :PAI;
  IF (NOT EXISTS (SELECT 1 FROM WFATIVIDADE WHERE UPPER(Apelido) = UPPER(:APELIDO))) THEN
  BEGIN
    CHAVE = GEN_ID(WFATIVIDADE, 1);
    INSERT INTO WFATIVIDADE (PK_Atividade, FK_Atividade, Apelido, Nome, Grupo, Parametros, Ordem, Padrao, Status)
      VALUES (:CHAVE, :PAI, :APELIDO, :NOME, :GRUPO,
              '<ROOT><Definicoes><ShowMenu ValueType="String" Value="Sim"/></Definicoes></ROOT>', :ORDEM, '0', '0');
    IF (EXISTS (SELECT 1 FROM WFCELULA WHERE PK_CELULA = 1)) THEN
      INSERT INTO WFCELULAATIVIDADE (PK_CelulaAtividade, FK_Celula, FK_Atividade, Parametros)
        VALUES (GEN_ID(WFCELULAATIVIDADE, 1), 1, :CHAVE,
                '<ROOT><Definicoes><Inclusao ValueType="String" Value="Sim"/><Alteracao ValueType="String" Value="Sim"/><Exclusao ValueType="String" Value="Sim"/></Definicoes></ROOT>');
  END
END^
SET TERM ; ^
