-- The Siscomex fee of an incoming import note: the sum of its items' fees,
-- kept on the note as the import-data tab shows it.

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS(SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'NOTAENTRADA'
                 AND RDB$FIELD_NAME = 'TXSISCOMEX')) THEN
    EXECUTE STATEMENT 'ALTER TABLE NOTAENTRADA ADD TXSISCOMEX NUMERIC(15,2)';
END^

SET TERM ; ^
