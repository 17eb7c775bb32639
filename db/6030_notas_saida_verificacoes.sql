-- Outgoing notes: the parameter of the recomputation log the issue checks
-- read. Added only when missing, so an area that adds it first is left alone.

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS(SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'CONFIGGERAL'
                 AND RDB$FIELD_NAME = 'RECALCULANOTAGRAVALOG')) THEN
    EXECUTE STATEMENT 'ALTER TABLE CONFIGGERAL ADD RECALCULANOTAGRAVALOG CHAR(1) DEFAULT ''0''';
END^

SET TERM ; ^
