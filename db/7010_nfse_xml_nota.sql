-- The NFS-e XML the city returned for a note, kept with the note for the
-- printout and the e-mail of the service e-invoice.
SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS(SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'NOTA'
                 AND RDB$FIELD_NAME = 'XMLNFE')) THEN
    EXECUTE STATEMENT 'ALTER TABLE NOTA ADD XMLNFE BLOB SUB_TYPE TEXT';
END^

SET TERM ; ^
