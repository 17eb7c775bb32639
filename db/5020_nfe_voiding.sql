-- Number ranges the tax authority accepted as voided (inutilização), one row
-- per accepted range, as typed; the fiscal books read them.
CREATE TABLE INUTILIZACAONFE (
  pk_inutilizacao INTEGER NOT NULL,
  ano VARCHAR(2),
  modelo VARCHAR(2),
  serie VARCHAR(3),
  NumeroIni VARCHAR(9),
  NumeroFin VARCHAR(9),
  Justificativa VARCHAR(255),
  usuario VARCHAR(100),
  data TIMESTAMP,
  CONSTRAINT PK_INUTILIZACAONFE PRIMARY KEY (pk_inutilizacao)
);
CREATE INDEX IX_INUTILIZACAONFE_SERIE ON INUTILIZACAONFE (ano, modelo, serie);

-- The authorities (PEM bundle: the ICP-Brasil chain) that the NF-e web
-- services' server certificates are checked against; nothing is sent until
-- it is set.
SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS(SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'CONFIGGERAL'
                 AND RDB$FIELD_NAME = 'ARQUIVOCANFE')) THEN
    EXECUTE STATEMENT 'ALTER TABLE CONFIGGERAL ADD ArquivoCaNFe VARCHAR(500)';
END^

SET TERM ; ^
