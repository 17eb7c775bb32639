-- The menu leaves of the bank files screens, and the rights they check, in the
-- order they are made: leaves of one group at the same position show in the
-- order they were made. SP_MENU_FOLHA puts each under its parent's activity
-- and gives the administration cell every right on it.
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTCON', 'actEditorEDI', 'Editor de Layout de EDI', '0', 9);
EXECUTE PROCEDURE SP_MENU_FOLHA('ActFinRecCNAB', 'actFinRecTabCNAB_CFG', 'Configuração', '0', 1);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPag', 'actFinPagFor', 'Pagamento Eletrônico', '1', 40);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPagFor', 'actFinPagForConfig', 'Configuração', '0', 1);

-- The right to link other companies' accounts to a collection profile (no
-- menu leaf: the profile's account tab asks for it).
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE PAI INTEGER;
  DECLARE CHAVE INTEGER;
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM WFATIVIDADE WHERE UPPER(Apelido) = 'ACTSELCONOUTRAEMPRESA')) THEN
  BEGIN
    SELECT FIRST 1 PK_Atividade FROM WFATIVIDADE WHERE UPPER(Apelido) = 'ACTFINRECCNAB' ORDER BY PK_Atividade
      INTO :PAI;
    CHAVE = GEN_ID(WFATIVIDADE, 1);
    INSERT INTO WFATIVIDADE (PK_Atividade, FK_Atividade, Apelido, Nome, Grupo, Parametros, Ordem, Padrao, Status)
      VALUES (:CHAVE, :PAI, 'actSelConOutraEmpresa', 'Permitir Seleção de Contas Correntes de Outras Empresas', '0',
              '<ROOT><Definicoes><ShowMenu ValueType="String" Value="Não"/></Definicoes></ROOT>', 90, '0', '0');
    IF (EXISTS (SELECT 1 FROM WFCELULA WHERE PK_CELULA = 1)) THEN
      INSERT INTO WFCELULAATIVIDADE (PK_CelulaAtividade, FK_Celula, FK_Atividade, Parametros)
        VALUES (GEN_ID(WFCELULAATIVIDADE, 1), 1, :CHAVE,
                '<ROOT><Definicoes><Inclusao ValueType="String" Value="Sim"/><Alteracao ValueType="String" Value="Sim"/><Exclusao ValueType="String" Value="Sim"/></Definicoes></ROOT>');
  END
END^
SET TERM ; ^

EXECUTE PROCEDURE SP_MENU_FOLHA('ActFinRecCNAB', 'actFinRecCNABEnvio', 'Envio', '0', 2);

-- The right to make the slips of the titles sent (no menu leaf: the
-- remittance wizard asks for it).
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

EXECUTE PROCEDURE SP_MENU_FOLHA('ActFinRecCNAB', 'actFinCNABRetorno', 'Retorno', '0', 3);

-- The right to pick which paid titles a return settles (no menu leaf: the
-- wizard asks for it).
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE PAI INTEGER;
  DECLARE CHAVE INTEGER;
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM WFATIVIDADE WHERE UPPER(Apelido) = 'ACTFINSELLANCBAIXARETCNAB')) THEN
  BEGIN
    SELECT FIRST 1 PK_Atividade FROM WFATIVIDADE WHERE UPPER(Apelido) = 'ACTFINRECCNAB' ORDER BY PK_Atividade
      INTO :PAI;
    CHAVE = GEN_ID(WFATIVIDADE, 1);
    INSERT INTO WFATIVIDADE (PK_Atividade, FK_Atividade, Apelido, Nome, Grupo, Parametros, Ordem, Padrao, Status)
      VALUES (:CHAVE, :PAI, 'actFinSelLancBaixaRetCNAB', 'Seleção de Titulos a Baixar Retono CNAB', '0',
              '<ROOT><Definicoes><ShowMenu ValueType="String" Value="Não"/></Definicoes></ROOT>', 92, '0', '0');
    IF (EXISTS (SELECT 1 FROM WFCELULA WHERE PK_CELULA = 1)) THEN
      INSERT INTO WFCELULAATIVIDADE (PK_CelulaAtividade, FK_Celula, FK_Atividade, Parametros)
        VALUES (GEN_ID(WFCELULAATIVIDADE, 1), 1, :CHAVE,
                '<ROOT><Definicoes><Inclusao ValueType="String" Value="Sim"/><Alteracao ValueType="String" Value="Sim"/><Exclusao ValueType="String" Value="Sim"/></Definicoes></ROOT>');
  END
END^
SET TERM ; ^

EXECUTE PROCEDURE SP_MENU_FOLHA('actFinRec', 'actFinRecBoletos', 'Emissão de Boletos', '0', 61);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPagFor', 'actFinPagForRetorno', 'Retorno', '0', 3);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinPagFor', 'actFinPagForEnvio', 'Envio', '0', 2);
