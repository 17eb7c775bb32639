-- What the financial corrections read or write that no script made: the
-- fiscal formula of an item of the older order model (its appropriation
-- apportions the receivable titles) and the note of a receivable title.
-- Guarded: other scripts may have added some already.

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS(SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'FATPEDIDOITEM'
                 AND RDB$FIELD_NAME = 'FK_MACRO')) THEN
    EXECUTE STATEMENT 'ALTER TABLE FATPEDIDOITEM ADD FK_MACRO VARCHAR(10)';
  IF (NOT EXISTS(SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'FINCREC'
                 AND RDB$FIELD_NAME = 'OBSERVACAO')) THEN
    EXECUTE STATEMENT 'ALTER TABLE FINCREC ADD OBSERVACAO BLOB SUB_TYPE TEXT';
END^

SET TERM ; ^
