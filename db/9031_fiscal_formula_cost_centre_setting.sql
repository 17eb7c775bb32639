-- Whether a fiscal formula may fix any cost centre of the company, or only
-- those linked to its financial appropriation (the default). It runs after the
-- other changes of FINPREFERENCIA, so that the column stays the table's last.
SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS(SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'FINPREFERENCIA'
                 AND RDB$FIELD_NAME = 'CENTROCUSTOSEMAPROP')) THEN
    EXECUTE STATEMENT 'ALTER TABLE FINPREFERENCIA ADD CentroCustoSemAprop CHAR(1) DEFAULT ''0''';
END^

SET TERM ; ^
