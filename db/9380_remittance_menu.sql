-- The collection remittance wizard under "Recebimento Eletrônico", and the
-- right to make the slips of the titles sent (no menu leaf: the wizard asks
-- for it).
EXECUTE PROCEDURE SP_MENU_FOLHA('ActFinRecCNAB', 'actFinRecCNABEnvio', 'Envio', '0', 2);

SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE PAI INTEGER;
  DECLARE CHAVE INTEGER;
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM WFATIVIDADE WHERE UPPER(Apelido) = 'ACTFINGERARBOLETOENVIOCNAB')) THEN
  BEGIN
    SELECT FIRST 1 PK_Atividade FROM WFATIVIDADE WHERE UPPER(Apelido) = 'ACTFINRECCNAB' ORDER BY PK_Atividade
      INTO :PAI;
    CHAVE = GEN_ID(WFATIVIDADE, 1);
    INSERT INTO WFATIVIDADE (PK_Atividade, FK_Atividade, Apelido, Nome, Grupo, Parametros, Ordem, Padrao, Status)
      VALUES (:CHAVE, :PAI, 'actFinGerarBoletoEnvioCnab', 'Gerar Boletos no Envio CNAB', '0',
              '<ROOT><Definicoes><ShowMenu ValueType="String" Value="Não"/></Definicoes></ROOT>', 91, '0', '0');
    IF (EXISTS (SELECT 1 FROM WFCELULA WHERE PK_CELULA = 1)) THEN
      INSERT INTO WFCELULAATIVIDADE (PK_CelulaAtividade, FK_Celula, FK_Atividade, Parametros)
        VALUES (GEN_ID(WFCELULAATIVIDADE, 1), 1, :CHAVE,
                '<ROOT><Definicoes><Inclusao ValueType="String" Value="Sim"/><Alteracao ValueType="String" Value="Sim"/><Exclusao ValueType="String" Value="Sim"/></Definicoes></ROOT>');
  END
END^
SET TERM ; ^
