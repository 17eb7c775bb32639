-- Receivables: general parameters of return notes, credit limits and reports,
-- and the recurring-title templates the receivables data module opens.

-- Return notes settle the sale's open titles ("1"), and split the returned
-- value equally over them ("1") instead of consuming it title by title.
ALTER TABLE CONFIGGERAL ADD RETDEVBAIXAFIN CHAR(1) DEFAULT '0';
ALTER TABLE CONFIGGERAL ADD RATEIORETDEVBAIXAFIN CHAR(1) DEFAULT '0';
-- Received cheques still held count against the client's credit ("1").
ALTER TABLE CONFIGGERAL ADD LIMITECREDITOCHQTERC CHAR(1) DEFAULT '0';
-- Folder for the reports written as files; blank: the system's temporary folder.
ALTER TABLE CONFIGGERAL ADD DIRETORIOTEMPORARIOPADRAO VARCHAR(255);

-- A recurring receivable or payable: the template its titles are made from.
CREATE TABLE FINCRECAUTO (
  PK_CRECAUTO INTEGER NOT NULL,
  FK_EMPRESAS INTEGER,
  FK_CLIFOR INTEGER,
  FK_ORIGEMDOC INTEGER,
  FK_SITUACAO INTEGER,
  FK_USUARIOS INTEGER,
  TIPOMOVTO CHAR(1),
  DTCADASTRO DATE,
  DESCRICAO VARCHAR(100),
  VALORPARCELA NUMERIC(18,4) DEFAULT 0,
  CONSTRAINT PK_FINCRECAUTO PRIMARY KEY (PK_CRECAUTO)
);
CREATE SEQUENCE FINCRECAUTO;
