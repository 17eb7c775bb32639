-- The local postal-code base: the streets of each CEP and the cities they lie
-- in, loaded from the "KovaCep.mdb" file when it is newer than the last load.
-- CEPs are kept as their eight digits. CEPIMPORTACAO records each load.

CREATE TABLE CEP (
  CepCod VARCHAR(8) NOT NULL,
  CepLograd VARCHAR(60),
  CepEnderLoc VARCHAR(150),
  CepBair1 VARCHAR(100),
  cidcod INTEGER
);
CREATE INDEX IX_CEP_CEPCOD ON CEP (CepCod);

CREATE TABLE CIDADE (
  CidCod INTEGER NOT NULL,
  CidNome VARCHAR(100),
  ufSigla VARCHAR(2),
  CONSTRAINT PK_CIDADE PRIMARY KEY (CidCod)
);

CREATE TABLE CEPIMPORTACAO (
  PK_CepImportacao INTEGER NOT NULL,
  Arquivo VARCHAR(500),
  ArquivoData TIMESTAMP,
  ImportadoEm TIMESTAMP,
  Ceps INTEGER,
  Cidades INTEGER,
  CONSTRAINT PK_CEPIMPORTACAO PRIMARY KEY (PK_CepImportacao)
);
CREATE SEQUENCE CEPIMPORTACAO;

-- The municipality of a CEP's city is found by its name without regard to case
-- or accents: this keeps that search off a scan of the state's municipalities.
CREATE INDEX IX_ALLMUNICIPIO_NOME_AI ON ALLMUNICIPIO COMPUTED BY (Municipio COLLATE UNICODE_CI_AI);
