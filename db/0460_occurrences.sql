-- Occurrences the workflow watches for: their types (keys below 900 belong to
-- the system, users' types start at 900), the map of each type (who is
-- alerted, how often the check runs and the query that finds the
-- occurrences), and the workflow processes with their ordered stages.
-- The follow-up histories and the contacts' departments are the look-ups of
-- a stage. One generator per table, named after it.

CREATE TABLE WFOCORRENCIATIPO (
  PK_OcorrenciaTipo INTEGER NOT NULL,
  Descricao VARCHAR(100),
  CONSTRAINT PK_WFOCORRENCIATIPO PRIMARY KEY (PK_OcorrenciaTipo)
);
CREATE SEQUENCE WFOCORRENCIATIPO;

-- One row per occurrence type. Destinatario: 0 a user, 1 a cell.
-- recorrencia: "H" every N minutes, "D" daily, "M" monthly, "S" weekly.
-- QuantidadeDiasParaEnviarAviso: negative, days before the occurrence's date.
CREATE TABLE WFOCORRENCIAMAP (
  FK_OcorrenciaTipo INTEGER NOT NULL,
  Status CHAR(1) DEFAULT '0',
  Destinatario SMALLINT,
  ID_Destinatario INTEGER,
  Obs VARCHAR(255),
  Publica CHAR(1),
  EnviarPorEmail CHAR(1),
  recorrencia CHAR(1),
  intervalo VARCHAR(10),
  HoraExata VARCHAR(5),
  ProximaExecucao TIMESTAMP,
  UltimaExecucao TIMESTAMP,
  QuantidadeDiasParaEnviarAviso INTEGER,
  Consulta BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_WFOCORRENCIAMAP PRIMARY KEY (FK_OcorrenciaTipo),
  CONSTRAINT FK_WFOCORRENCIAMAP_TIPO FOREIGN KEY (FK_OcorrenciaTipo)
    REFERENCES WFOCORRENCIATIPO (PK_OcorrenciaTipo)
);

CREATE TABLE ALLFOLLOWUPHIST (
  PK_FollowUpHist INTEGER NOT NULL,
  Descricao VARCHAR(40) NOT NULL,
  Finaliza INTEGER DEFAULT 0 NOT NULL,
  FollowUp INTEGER DEFAULT 0 NOT NULL,
  EnviarWorkFlow CHAR(1) DEFAULT '0',
  CONSTRAINT PK_ALLFOLLOWUPHIST PRIMARY KEY (PK_FollowUpHist)
);
CREATE SEQUENCE ALLFOLLOWUPHIST;

CREATE TABLE DEPARTCONTATO (
  PK_Departamento INTEGER NOT NULL,
  Descricao VARCHAR(60),
  CONSTRAINT PK_DEPARTCONTATO PRIMARY KEY (PK_Departamento)
);
CREATE SEQUENCE DEPARTCONTATO;

CREATE TABLE WFPROCESSO (
  PK_Processo INTEGER NOT NULL,
  Descricao VARCHAR(100),
  CONSTRAINT PK_WFPROCESSO PRIMARY KEY (PK_Processo)
);
CREATE SEQUENCE WFPROCESSO;

CREATE TABLE WFPROCESSOITEM (
  PK_ProcessoItem INTEGER NOT NULL,
  FK_Processo INTEGER NOT NULL,
  FK_OcorrenciaTipo INTEGER,
  Ordem INTEGER,
  FK_FollowUpHist INTEGER,
  LeadTime INTEGER,
  FK_Depart INTEGER,
  CONSTRAINT PK_WFPROCESSOITEM PRIMARY KEY (PK_ProcessoItem),
  CONSTRAINT FK_WFPROCESSOITEM_PROCESSO FOREIGN KEY (FK_Processo) REFERENCES WFPROCESSO (PK_Processo),
  CONSTRAINT FK_WFPROCESSOITEM_TIPO FOREIGN KEY (FK_OcorrenciaTipo)
    REFERENCES WFOCORRENCIATIPO (PK_OcorrenciaTipo),
  CONSTRAINT FK_WFPROCESSOITEM_HIST FOREIGN KEY (FK_FollowUpHist) REFERENCES ALLFOLLOWUPHIST (PK_FollowUpHist),
  CONSTRAINT FK_WFPROCESSOITEM_DEPART FOREIGN KEY (FK_Depart) REFERENCES DEPARTCONTATO (PK_Departamento)
);
CREATE INDEX IX_WFPROCESSOITEM_PROCESSO ON WFPROCESSOITEM (FK_Processo, Ordem);
CREATE SEQUENCE WFPROCESSOITEM;
