-- What a first login needs beyond the areas' own base rows: the system flags
-- the shell reads (never null), the companies' view of the company dialog,
-- the first administrator, the modules the main window lacks in the activity
-- tree, and a menu leaf for each screen that exists.

-- Flags of the general configuration: "0" off, "1" on.
ALTER TABLE CONFIGGERAL ADD UTILIZARCONTROLEEXCECOES CHAR(1) DEFAULT '0' NOT NULL;
ALTER TABLE CONFIGGERAL ADD UTILIARWORKFLOW CHAR(1) DEFAULT '0' NOT NULL;
-- The workflow is on: its task tree is where the tasks are reached.
UPDATE CONFIGGERAL SET UTILIZARCONTROLEEXCECOES = '0', UTILIARWORKFLOW = '1';

-- The companies as the company dialog and the company lists read them (the
-- parties' script makes the same view first).
CREATE OR ALTER VIEW VIEWALLEMPRESAS (PK_EMPRESAS, NOME, NOMEEMPRESA, FK_UF, CNPJ, FK_PREFERENCIA, FK_MUNICIPIO) AS
  SELECT E.PK_Empresas, E.NomeEmpresa, E.NomeEmpresa, E.fk_uf, E.CNPJ, E.Fk_Preferencia, E.Fk_Municipio
  FROM ALLEMPRESAS E;

-- The person type of a company is its code ("J" legal, "P" natural), as
-- the fiscal rules of orders and notes read it.
UPDATE ALLEMPRESAS SET TIPOPESSOA = 'J' WHERE PK_EMPRESAS = 1 AND TIPOPESSOA = 'JURÍDICA';

-- The first administrator: login ADMINISTRADOR, password "kova" (hashed as
-- every stored password). Every installation ships it, so the first login
-- must change it before the main window opens (TROCARSENHA).
INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, CARGO, STATUS, SENHA, UTILIZARMDI, TROCARSENHA)
  VALUES (1, 'ADMINISTRADOR', 'ADMINISTRADOR', 'Administrador do sistema', '2',
          'PBKDF2-SHA256$100000$T2GB8JiJmO3rOLmf3WrMtQ==$KVRYmj83uSYizeDqbGIUxDOZC9mb0u6tYY9iJ02N+zE=', '1', '1');
ALTER SEQUENCE WFCOOPERADOR RESTART WITH 1;

-- The first cell, holding the administrator and the company.
INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (1, 'Administração');
INSERT INTO WFCELULACOOPERADOR (PK_CelulaCooperador, FK_Celula, FK_Cooperador) VALUES (1, 1, 1);
INSERT INTO WFCELULAEMPRESA (PK_CELULAEMPRESA, FK_CELULA, FK_EMPRESA) VALUES (1, 1, 1);
ALTER SEQUENCE WFCELULA RESTART WITH 1;
ALTER SEQUENCE WFCELULACOOPERADOR RESTART WITH 1;
ALTER SEQUENCE WFCELULAEMPRESA RESTART WITH 1;

-- The modules of the main window that have no activity yet.
INSERT INTO WFATIVIDADE (PK_Atividade, FK_Atividade, Apelido, Nome, Grupo, Parametros, Ordem, Padrao, Status)
  VALUES (8, NULL, 'actLocacao', 'Locação', '1', '<ROOT><Definicoes><ShowMenu ValueType="String" Value="Sim"/></Definicoes></ROOT>', 8, '0', '0');
INSERT INTO WFATIVIDADE (PK_Atividade, FK_Atividade, Apelido, Nome, Grupo, Parametros, Ordem, Padrao, Status)
  VALUES (9, NULL, 'actContabil', 'Contábil', '1', '<ROOT><Definicoes><ShowMenu ValueType="String" Value="Sim"/></Definicoes></ROOT>', 9, '0', '0');
INSERT INTO WFATIVIDADE (PK_Atividade, FK_Atividade, Apelido, Nome, Grupo, Parametros, Ordem, Padrao, Status)
  VALUES (10, NULL, 'actFiscal', 'Fiscal', '1', '<ROOT><Definicoes><ShowMenu ValueType="String" Value="Sim"/></Definicoes></ROOT>', 10, '0', '0');
INSERT INTO WFATIVIDADE (PK_Atividade, FK_Atividade, Apelido, Nome, Grupo, Parametros, Ordem, Padrao, Status)
  VALUES (11, NULL, 'actFolha', 'Folha', '1', '<ROOT><Definicoes><ShowMenu ValueType="String" Value="Sim"/></Definicoes></ROOT>', 11, '0', '0');
INSERT INTO WFATIVIDADE (PK_Atividade, FK_Atividade, Apelido, Nome, Grupo, Parametros, Ordem, Padrao, Status)
  VALUES (12, NULL, 'actPCP', 'PCP', '1', '<ROOT><Definicoes><ShowMenu ValueType="String" Value="Sim"/></Definicoes></ROOT>', 12, '0', '0');

-- Menu leaves under "Configurações": the user and cell screens, the backup
-- and the system settings (shown once their screens are built), "Sair", and
-- the dictionary domains.
INSERT INTO WFATIVIDADE (PK_Atividade, FK_Atividade, Apelido, Nome, Grupo, Parametros, Ordem, Padrao, Status)
  VALUES (13, 6, 'Usuarios', 'Usuários', '1', '<ROOT><Definicoes><ShowMenu ValueType="String" Value="Sim"/></Definicoes></ROOT>', 1, '0', '0');
INSERT INTO WFATIVIDADE (PK_Atividade, FK_Atividade, Apelido, Nome, Grupo, Parametros, Ordem, Padrao, Status)
  VALUES (14, 13, 'actCelulaManager', 'Gerenciador de Células', '0', '<ROOT><Definicoes><ShowMenu ValueType="String" Value="Sim"/></Definicoes></ROOT>', 1, '0', '0');
INSERT INTO WFATIVIDADE (PK_Atividade, FK_Atividade, Apelido, Nome, Grupo, Parametros, Ordem, Padrao, Status)
  VALUES (15, 6, 'ACTCONCONADMCON', 'Configurações do Sistema', '0', '<ROOT><Definicoes><ShowMenu ValueType="String" Value="Sim"/></Definicoes></ROOT>', 2, '0', '0');
INSERT INTO WFATIVIDADE (PK_Atividade, FK_Atividade, Apelido, Nome, Grupo, Parametros, Ordem, Padrao, Status)
  VALUES (16, 6, 'actBkpBaseKova', 'Backup Banco Dados', '0', '<ROOT><Definicoes><ShowMenu ValueType="String" Value="Sim"/></Definicoes></ROOT>', 3, '0', '0');
INSERT INTO WFATIVIDADE (PK_Atividade, FK_Atividade, Apelido, Nome, Grupo, Parametros, Ordem, Padrao, Status)
  VALUES (17, 6, 'ACTSAI', 'Sair', '0', '<ROOT><Definicoes><ShowMenu ValueType="String" Value="Sim"/></Definicoes></ROOT>', 99, '0', '0');
INSERT INTO WFATIVIDADE (PK_Atividade, FK_Atividade, Apelido, Nome, Grupo, Parametros, Ordem, Padrao, Status)
  VALUES (18, 6, 'actConDominios', 'Dominios', '0', '<ROOT><Definicoes><ShowMenu ValueType="String" Value="Sim"/></Definicoes></ROOT>', 4, '0', '0');
-- The right to choose which fields of a screen each user sees (no menu leaf:
-- the screens open the editor themselves).
INSERT INTO WFATIVIDADE (PK_Atividade, FK_Atividade, Apelido, Nome, Grupo, Parametros, Ordem, Padrao, Status)
  VALUES (19, 6, 'actConfiguraVisibilidade', 'Configura a Visibilidade dos Objetos', '0', '<ROOT><Definicoes><ShowMenu ValueType="String" Value="Não"/></Definicoes></ROOT>', 5, '0', '0');
-- Under "Tabelas": the workflow's occurrence types, processes and occurrence map.
INSERT INTO WFATIVIDADE (PK_Atividade, FK_Atividade, Apelido, Nome, Grupo, Parametros, Ordem, Padrao, Status)
  VALUES (30, 5, 'actTabGerWorkflow', 'Workflow', '1', '<ROOT><Definicoes><ShowMenu ValueType="String" Value="Sim"/></Definicoes></ROOT>', 1, '0', '0');
INSERT INTO WFATIVIDADE (PK_Atividade, FK_Atividade, Apelido, Nome, Grupo, Parametros, Ordem, Padrao, Status)
  VALUES (31, 30, 'actOcorrenciaTipo', 'Tipo de Ocorrência', '0', '<ROOT><Definicoes><ShowMenu ValueType="String" Value="Sim"/></Definicoes></ROOT>', 1, '0', '0');
INSERT INTO WFATIVIDADE (PK_Atividade, FK_Atividade, Apelido, Nome, Grupo, Parametros, Ordem, Padrao, Status)
  VALUES (32, 30, 'actProcessoWf', 'Processos WorkFlow', '0', '<ROOT><Definicoes><ShowMenu ValueType="String" Value="Sim"/></Definicoes></ROOT>', 2, '0', '0');
INSERT INTO WFATIVIDADE (PK_Atividade, FK_Atividade, Apelido, Nome, Grupo, Parametros, Ordem, Padrao, Status)
  VALUES (33, 30, 'actOcorrenciaMap', 'Mapeamento de Ocorrência', '0', '<ROOT><Definicoes><ShowMenu ValueType="String" Value="Sim"/></Definicoes></ROOT>', 3, '0', '0');
ALTER SEQUENCE WFATIVIDADE RESTART WITH 19;

-- The first cell may use every activity above, with every right.
INSERT INTO WFCELULAATIVIDADE (PK_CelulaAtividade, FK_Celula, FK_Atividade, Parametros)
  SELECT A.PK_Atividade, 1, A.PK_Atividade,
         '<ROOT><Definicoes><Inclusao ValueType="String" Value="Sim"/><Alteracao ValueType="String" Value="Sim"/><Exclusao ValueType="String" Value="Sim"/></Definicoes></ROOT>'
  FROM WFATIVIDADE A;
ALTER SEQUENCE WFCELULAATIVIDADE RESTART WITH 19;

-- Keys taken later follow the highest key above, whichever rows were added.
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE ULTIMA INTEGER;
BEGIN
  SELECT MAX(PK_Atividade) FROM WFATIVIDADE INTO :ULTIMA;
  EXECUTE STATEMENT 'ALTER SEQUENCE WFATIVIDADE RESTART WITH ' || ULTIMA;
  SELECT MAX(PK_CelulaAtividade) FROM WFCELULAATIVIDADE INTO :ULTIMA;
  EXECUTE STATEMENT 'ALTER SEQUENCE WFCELULAATIVIDADE RESTART WITH ' || ULTIMA;
END^
SET TERM ; ^
