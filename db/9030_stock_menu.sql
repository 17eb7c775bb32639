-- Menu leaves of the stock screens, for new databases and for those made
-- before these screens existed. It runs after the base rows, which give the
-- modules fixed keys and make the administration cell. Rows are matched by
-- nickname, so a leaf an administrator already made is left as it is; the
-- administration cell gets every right on the leaves added here.
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE PAI INTEGER;
  DECLARE CHAVE INTEGER;
  DECLARE APELIDO VARCHAR(60);
  DECLARE NOME VARCHAR(100);
  DECLARE GRUPO CHAR(1);
  DECLARE ORDEM INTEGER;
  DECLARE PAIAPELIDO VARCHAR(60);
BEGIN
  FOR SELECT PaiApelido, Apelido, Nome, Grupo, Ordem FROM (
        SELECT 'actEstoque' AS PaiApelido, 'ACTCONESTTABOPERFISICA' AS Apelido, 'Operação Física' AS Nome,
               '0' AS Grupo, 10 AS Ordem FROM RDB$DATABASE)
      INTO :PAIAPELIDO, :APELIDO, :NOME, :GRUPO, :ORDEM
  DO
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
  END
END^
SET TERM ; ^
