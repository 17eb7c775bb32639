-- A cost posting after every row of its product takes that last row instead
-- of the product's lock row: the row is on the page the new row goes to, so
-- the commit writes one page less. Every other posting still takes the lock
-- row, and takes the last row as well, so the two kinds wait for each other:
-- whoever comes second waits, then sees the first's row or gets an update
-- conflict the document's save retries. The posting itself, SP_PRECOMEDIO,
-- is in 2610_stock_postings.sql.

SET TERM ^ ;

-- Takes a cost row by updating it. A row deleted by a workstation that
-- committed while this one waited (a cancelled note) is simply no longer
-- there: the caller reads the history again and finds another last row.
CREATE OR ALTER PROCEDURE SP_PRECOMEDIOTOMA (IN_PK INTEGER)
AS
BEGIN
  UPDATE FATPRECOMEDIO SET QTDETOTAL = QTDETOTAL WHERE PK_PRECOMEDIO = :IN_PK;
  WHEN ANY DO
    IF (EXISTS (SELECT 1 FROM FATPRECOMEDIO WHERE PK_PRECOMEDIO = :IN_PK)) THEN
      EXCEPTION;
END^

SET TERM ; ^
