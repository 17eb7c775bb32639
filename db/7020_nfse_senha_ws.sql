-- The password of the company's account at the city's NFS-e web service
-- (Araucária's login), kept in the program's reversible encoding; empty until
-- the company sets it, and nothing is sent to such a city meanwhile.
SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS(SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'ALLEMPRESAS'
                 AND RDB$FIELD_NAME = 'SENHAWSNFSE')) THEN
    EXECUTE STATEMENT 'ALTER TABLE ALLEMPRESAS ADD SENHAWSNFSE VARCHAR(1000)';
END^

SET TERM ; ^
