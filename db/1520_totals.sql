-- What the totals run of orders and notes reads beyond the registers: the
-- Simples Nacional credit percent of a fiscal formula, which the credit
-- message of a Simples company's note takes before the ICMS class rate. Added
-- only when missing, so a registers script that adds it first is left alone.
SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS(SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'FATMACRO'
                 AND RDB$FIELD_NAME = 'PERCCREDSN')) THEN
    EXECUTE STATEMENT 'ALTER TABLE FATMACRO ADD PERCCREDSN NUMERIC(15,4)';
END^

SET TERM ; ^
