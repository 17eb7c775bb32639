-- What the bank-account register offers: the cheque print layouts (the
-- report layouts of group 'CHEQUE'), kept here in the least form the account
-- screen reads until the report layouts have their own register.
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'GRLAYOUT')) THEN
    EXECUTE STATEMENT 'CREATE TABLE GRLAYOUT (PK_LAYOUT INTEGER NOT NULL PRIMARY KEY, '
                   || 'DESCRICAO VARCHAR(100), GRUPO VARCHAR(30))';
END^
SET TERM ; ^
