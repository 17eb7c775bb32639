-- Receivable titles screen: renegotiation links and the origin of a
-- renegotiated title, and the instalment numbers of a renegotiation.

-- The keys of the titles a renegotiation replaced, separated by commas; the
-- title's traceability reads them.
ALTER TABLE FINCREC ADD FK_ORIGEMRENEGOCIACAO VARCHAR(1000);

-- One row for each pair (old title, new title) of one renegotiation.
CREATE TABLE FINCRECRENEGLINK (
  PK_CRECRENEGLINK INTEGER NOT NULL,
  FK_CREC INTEGER NOT NULL,
  FK_CRECRENEG INTEGER NOT NULL,
  CONSTRAINT PK_FINCRECRENEGLINK PRIMARY KEY (PK_CRECRENEGLINK),
  CONSTRAINT UQ_FINCRECRENEGLINK UNIQUE (FK_CREC, FK_CRECRENEG)
);
CREATE INDEX IX_FINCRECRENEGLINK_RENEG ON FINCRECRENEGLINK (FK_CRECRENEG);
CREATE SEQUENCE FINCRECRENEGLINK;

-- Numbers of the instalments a renegotiation writes ("R000123-01").
CREATE SEQUENCE NUMCREC;
