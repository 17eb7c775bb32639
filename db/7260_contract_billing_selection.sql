-- The contracts chosen one by one for a billing run travel through this table
-- (rows of the transaction only), so that any number of them fits.
RECREATE GLOBAL TEMPORARY TABLE CONTRATOFATURARSEL (
  PK_CONTRATO INTEGER NOT NULL,
  CONSTRAINT PK_CONTRATOFATURARSEL PRIMARY KEY (PK_CONTRATO)
) ON COMMIT DELETE ROWS;

-- The kind of the cash-flow forecast titles of the contract billing.
UPDATE OR INSERT INTO FINTIPODOC (PK_TIPODOC, TIPO, DESCRICAO, ATIVO)
  VALUES (200, 'A', 'PREVISAO DE CONTRATOS', '1') MATCHING (PK_TIPODOC);
