-- The data dictionary: one XML document per object (TypeObj 0 a table, 5 the
-- domain list), with a version raised on every saved change. The program also
-- creates the table when it is missing, so a database that already has it is
-- left alone.

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS(SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'DICMETADATA')) THEN
    EXECUTE STATEMENT 'CREATE TABLE DicMetaData (Name varchar(50), TypeObj integer, XML BLOB SUB_TYPE TEXT, '
      || 'Status integer, SysModule integer, Version integer)';
END^

SET TERM ; ^
