-- Fiscal classifications (NCM) with their substitution rules and poverty-fund
-- rates per state, the further classifications of a product, the units of
-- measure and the IPI tax situations. Rates are percentages and amounts are
-- exact (NUMERIC). One generator per table, named after it.

-- IPI tax situations: the key is the two-digit CST; Sentido "E" entries, "S" exits.
CREATE TABLE SITTRIBIPI (
  PK_SITTRIBIPI VARCHAR(2) NOT NULL,
  Descricao VARCHAR(100),
  Sentido CHAR(1),
  CONSTRAINT PK_SITTRIBIPI PRIMARY KEY (PK_SITTRIBIPI)
);

-- Two rows may share a code with different splits (Desmembramento); the pair
-- is unique. Fk_Empresa 0 or empty: every company.
CREATE TABLE FATCLASFISCAL (
  PK_ClasFiscal INTEGER NOT NULL,
  CodigoReduzido VARCHAR(20),
  Classificacao VARCHAR(20),
  Descricao VARCHAR(250),
  ImpostoImport NUMERIC(15,4),
  IpiSaida NUMERIC(15,4),
  IpiEntrada NUMERIC(15,4),
  MargemLucro NUMERIC(15,4),
  Desmembramento INTEGER,
  IpiEmValor NUMERIC(15,4),
  IpiEmValorEntrada NUMERIC(15,4),
  Fk_Empresa INTEGER,
  Excecao VARCHAR(5),
  FK_SITTRIBIPISAIDA VARCHAR(2),
  FK_SITTRIBIPIENTRADA VARCHAR(2),
  Cest VARCHAR(10),
  CONSTRAINT PK_FATCLASFISCAL PRIMARY KEY (PK_ClasFiscal),
  CONSTRAINT UQ_FATCLASFISCAL_CODIGO UNIQUE (Classificacao, Desmembramento),
  CONSTRAINT FK_FATCLASFISCAL_IPISAIDA FOREIGN KEY (FK_SITTRIBIPISAIDA) REFERENCES SITTRIBIPI (PK_SITTRIBIPI),
  CONSTRAINT FK_FATCLASFISCAL_IPIENTRADA FOREIGN KEY (FK_SITTRIBIPIENTRADA) REFERENCES SITTRIBIPI (PK_SITTRIBIPI)
);
CREATE SEQUENCE FATCLASFISCAL;

-- ICMS substitution of a classification per destination state. The flags hold "1" or "0".
CREATE TABLE FATSUBTRIBUTARIA (
  PK_SubTribut INTEGER NOT NULL,
  ValorSubstituicao NUMERIC(15,4),
  FK_UF VARCHAR(2),
  FK_ClasFiscal INTEGER,
  AliqSubstituicao NUMERIC(15,4),
  SubTributaria CHAR(1),
  MargemLucro NUMERIC(15,4),
  Reducao NUMERIC(15,4),
  DifAliquota CHAR(1),
  DifAliqComIpi CHAR(1),
  DifContribuinte CHAR(1),
  DifContribComIcms CHAR(1),
  CargaLiq CHAR(1),
  Icms5291 CHAR(1),
  CONSTRAINT PK_FATSUBTRIBUTARIA PRIMARY KEY (PK_SubTribut),
  CONSTRAINT FK_FATSUBTRIBUTARIA_CLASFISCAL FOREIGN KEY (FK_ClasFiscal) REFERENCES FATCLASFISCAL (PK_ClasFiscal),
  CONSTRAINT FK_FATSUBTRIBUTARIA_UF FOREIGN KEY (FK_UF) REFERENCES ALLUF (Pk_UF)
);
CREATE INDEX IX_FATSUBTRIBUTARIA_CLASFISCAL ON FATSUBTRIBUTARIA (FK_ClasFiscal);
CREATE SEQUENCE FATSUBTRIBUTARIA;

-- Poverty-fund (FCP) rate of a classification per state.
CREATE TABLE FCP (
  PK_Fcp INTEGER NOT NULL,
  FK_UF VARCHAR(2),
  Aliq NUMERIC(15,4),
  FK_ClasFiscal INTEGER,
  PercRedPartilha NUMERIC(15,4),
  CONSTRAINT PK_FCP PRIMARY KEY (PK_Fcp),
  CONSTRAINT FK_FCP_CLASFISCAL FOREIGN KEY (FK_ClasFiscal) REFERENCES FATCLASFISCAL (PK_ClasFiscal),
  CONSTRAINT FK_FCP_UF FOREIGN KEY (FK_UF) REFERENCES ALLUF (Pk_UF)
);
CREATE INDEX IX_FCP_CLASFISCAL ON FCP (FK_ClasFiscal);
CREATE SEQUENCE FCP;

-- Further classifications of a product (the product table comes later).
CREATE TABLE FATPRODUTOCLASSFISCAL (
  PK_ProdutoClassFiscal INTEGER NOT NULL,
  FK_Produto VARCHAR(30),
  FK_ClasFiscal INTEGER,
  CONSTRAINT PK_FATPRODUTOCLASSFISCAL PRIMARY KEY (PK_ProdutoClassFiscal),
  CONSTRAINT FK_FATPRODUTOCLASSFISCAL_CLAS FOREIGN KEY (FK_ClasFiscal) REFERENCES FATCLASFISCAL (PK_ClasFiscal)
);
CREATE INDEX IX_FATPRODUTOCLASSFISCAL_PROD ON FATPRODUTOCLASSFISCAL (FK_Produto);
CREATE SEQUENCE FATPRODUTOCLASSFISCAL;

-- Units of measure, keyed by the code users type. Fator converts to the
-- product's stock unit (0 or less counts as 1).
CREATE TABLE FATUNIDADEFISICA (
  PK_UnidadeFisica VARCHAR(6) NOT NULL,
  Descricao VARCHAR(60),
  Fator NUMERIC(18,7),
  UnFci VARCHAR(6),
  CONSTRAINT PK_FATUNIDADEFISICA PRIMARY KEY (PK_UnidadeFisica)
);

-- The IPI tax situations (CST) of the federal table: entries "E", exits "S".
INSERT INTO SITTRIBIPI (PK_SITTRIBIPI, Descricao, Sentido) VALUES ('00', 'Entrada com Recuperação de Crédito', 'E');
INSERT INTO SITTRIBIPI (PK_SITTRIBIPI, Descricao, Sentido) VALUES ('01', 'Entrada Tributada com Alíquota Zero', 'E');
INSERT INTO SITTRIBIPI (PK_SITTRIBIPI, Descricao, Sentido) VALUES ('02', 'Entrada Isenta', 'E');
INSERT INTO SITTRIBIPI (PK_SITTRIBIPI, Descricao, Sentido) VALUES ('03', 'Entrada Não-Tributada', 'E');
INSERT INTO SITTRIBIPI (PK_SITTRIBIPI, Descricao, Sentido) VALUES ('04', 'Entrada Imune', 'E');
INSERT INTO SITTRIBIPI (PK_SITTRIBIPI, Descricao, Sentido) VALUES ('05', 'Entrada com Suspensão', 'E');
INSERT INTO SITTRIBIPI (PK_SITTRIBIPI, Descricao, Sentido) VALUES ('49', 'Outras Entradas', 'E');
INSERT INTO SITTRIBIPI (PK_SITTRIBIPI, Descricao, Sentido) VALUES ('50', 'Saída Tributada', 'S');
INSERT INTO SITTRIBIPI (PK_SITTRIBIPI, Descricao, Sentido) VALUES ('51', 'Saída Tributada com Alíquota Zero', 'S');
INSERT INTO SITTRIBIPI (PK_SITTRIBIPI, Descricao, Sentido) VALUES ('52', 'Saída Isenta', 'S');
INSERT INTO SITTRIBIPI (PK_SITTRIBIPI, Descricao, Sentido) VALUES ('53', 'Saída Não-Tributada', 'S');
INSERT INTO SITTRIBIPI (PK_SITTRIBIPI, Descricao, Sentido) VALUES ('54', 'Saída Imune', 'S');
INSERT INTO SITTRIBIPI (PK_SITTRIBIPI, Descricao, Sentido) VALUES ('55', 'Saída com Suspensão', 'S');
INSERT INTO SITTRIBIPI (PK_SITTRIBIPI, Descricao, Sentido) VALUES ('99', 'Outras Saídas', 'S');
