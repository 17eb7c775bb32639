-- The report generator's named numbers, which release formulas read as
-- variables. A name is unique whatever its case.
CREATE TABLE GRVARS (
  PK_VARS VARCHAR(60) NOT NULL,
  VALOR NUMERIC(18,6) DEFAULT 0,
  CONSTRAINT PK_GRVARS PRIMARY KEY (PK_VARS)
);
CREATE UNIQUE INDEX UX_GRVARS_NOME ON GRVARS COMPUTED BY (UPPER(PK_VARS));
