-- The places every address, company, tax rule and document refers to:
-- countries, sales regions (which group states), and what the registers keep
-- of states and municipalities beyond the core's least form. Country and
-- region codes are typed by the user.

CREATE TABLE ALLPAIS (
  PK_Pais INTEGER NOT NULL,
  NomePais VARCHAR(60),
  CODALTERNATIVO VARCHAR(10),
  CONSTRAINT PK_ALLPAIS PRIMARY KEY (PK_Pais)
);

CREATE TABLE FATREGIAO (
  PK_Regiao INTEGER NOT NULL,
  Descricao VARCHAR(60),
  Cluster CHAR(1) DEFAULT '0',
  CONSTRAINT PK_FATREGIAO PRIMARY KEY (PK_Regiao)
);

-- The state's IBGE code is the two-digit number of the fiscal documents.
ALTER TABLE ALLUF ADD FK_REGIAO INTEGER;
ALTER TABLE ALLUF ADD CODIBGE VARCHAR(2);
ALTER TABLE ALLUF ADD CONSTRAINT FK_ALLUF_REGIAO FOREIGN KEY (FK_REGIAO) REFERENCES FATREGIAO (PK_Regiao);

-- CodIbge is kept as its seven digits, without the mask's hyphen.
ALTER TABLE ALLMUNICIPIO ADD CodIr VARCHAR(10);
ALTER TABLE ALLMUNICIPIO ADD CodIbge VARCHAR(10);
ALTER TABLE ALLMUNICIPIO ADD CodGia VARCHAR(10);
ALTER TABLE ALLMUNICIPIO ADD CODZFM VARCHAR(10);
CREATE INDEX IX_ALLMUNICIPIO_CODIBGE ON ALLMUNICIPIO (CodIbge);
CREATE INDEX IX_ALLMUNICIPIO_UF ON ALLMUNICIPIO (Fk_UF);

-- One holiday per municipality and date.
ALTER TABLE ALLFERIADO ADD CONSTRAINT UQ_ALLFERIADO_MUNICIPIO_DATA UNIQUE (FK_Municipio, Data);

CREATE VIEW VIEWALLUF (PK_UF, ESTADO, FK_REGIAO, ALIQINTERNAICMS, CODIBGE) AS
  SELECT U.Pk_UF, U.Estado, U.FK_REGIAO, U.AliqInternaIcms, U.CODIBGE FROM ALLUF U;

CREATE VIEW VIEWALLMUNICIPIO (PK_MUNICIPIO, MUNICIPIO, FK_UF, CODIBGE, ALIQISS) AS
  SELECT M.Pk_Municipio, M.Municipio, M.Fk_UF, M.CodIbge, M.aliqIss FROM ALLMUNICIPIO M;

-- The municipalities that have holidays of their own.
CREATE VIEW VIEWALLFERIADO (PK_MUNICIPIO, MUNICIPIO) AS
  SELECT DISTINCT M.Pk_Municipio, M.Municipio
  FROM ALLFERIADO F
  JOIN ALLMUNICIPIO M ON M.Pk_Municipio = F.FK_Municipio;

-- Serves only the imports that add a country they cannot find: its keys stay
-- above the official country codes (up to four digits), which users type.
CREATE SEQUENCE ALLPAIS START WITH 9999;

-- Brazil and its 27 states with their IBGE codes. The state of the first
-- company exists already: it keeps its ICMS rate and gains its code.
-- Here rather than with the base rows, so that a database made before
-- these registers receives them too.
INSERT INTO ALLPAIS (PK_Pais, NomePais) VALUES (1058, 'BRASIL');
UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado, CODIBGE) VALUES ('RO', 'Rondônia', '11') MATCHING (Pk_UF);
UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado, CODIBGE) VALUES ('AC', 'Acre', '12') MATCHING (Pk_UF);
UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado, CODIBGE) VALUES ('AM', 'Amazonas', '13') MATCHING (Pk_UF);
UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado, CODIBGE) VALUES ('RR', 'Roraima', '14') MATCHING (Pk_UF);
UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado, CODIBGE) VALUES ('PA', 'Pará', '15') MATCHING (Pk_UF);
UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado, CODIBGE) VALUES ('AP', 'Amapá', '16') MATCHING (Pk_UF);
UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado, CODIBGE) VALUES ('TO', 'Tocantins', '17') MATCHING (Pk_UF);
UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado, CODIBGE) VALUES ('MA', 'Maranhão', '21') MATCHING (Pk_UF);
UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado, CODIBGE) VALUES ('PI', 'Piauí', '22') MATCHING (Pk_UF);
UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado, CODIBGE) VALUES ('CE', 'Ceará', '23') MATCHING (Pk_UF);
UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado, CODIBGE) VALUES ('RN', 'Rio Grande do Norte', '24') MATCHING (Pk_UF);
UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado, CODIBGE) VALUES ('PB', 'Paraíba', '25') MATCHING (Pk_UF);
UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado, CODIBGE) VALUES ('PE', 'Pernambuco', '26') MATCHING (Pk_UF);
UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado, CODIBGE) VALUES ('AL', 'Alagoas', '27') MATCHING (Pk_UF);
UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado, CODIBGE) VALUES ('SE', 'Sergipe', '28') MATCHING (Pk_UF);
UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado, CODIBGE) VALUES ('BA', 'Bahia', '29') MATCHING (Pk_UF);
UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado, CODIBGE) VALUES ('MG', 'Minas Gerais', '31') MATCHING (Pk_UF);
UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado, CODIBGE) VALUES ('ES', 'Espírito Santo', '32') MATCHING (Pk_UF);
UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado, CODIBGE) VALUES ('RJ', 'Rio de Janeiro', '33') MATCHING (Pk_UF);
UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado, CODIBGE) VALUES ('SP', 'São Paulo', '35') MATCHING (Pk_UF);
UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado, CODIBGE) VALUES ('PR', 'Paraná', '41') MATCHING (Pk_UF);
UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado, CODIBGE) VALUES ('SC', 'Santa Catarina', '42') MATCHING (Pk_UF);
UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado, CODIBGE) VALUES ('RS', 'Rio Grande do Sul', '43') MATCHING (Pk_UF);
UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado, CODIBGE) VALUES ('MS', 'Mato Grosso do Sul', '50') MATCHING (Pk_UF);
UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado, CODIBGE) VALUES ('MT', 'Mato Grosso', '51') MATCHING (Pk_UF);
UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado, CODIBGE) VALUES ('GO', 'Goiás', '52') MATCHING (Pk_UF);
UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado, CODIBGE) VALUES ('DF', 'Distrito Federal', '53') MATCHING (Pk_UF);
