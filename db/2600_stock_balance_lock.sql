-- Every posting into a product's balances at a place takes the product and
-- place first, not only one that makes a new day row. A posting that only
-- added to existing rows let another make a later day row meanwhile: the new
-- row started from a balance without the first posting, and the first's walk,
-- whose rows were chosen when its statement began, passed the new row by.
--
-- What is taken is the product and place's last balance row (the lock row
-- only while there is none): every posting takes it before anything else,
-- and whoever makes a row after it must take it first, so postings of one
-- product and place follow one another; the second waits for the first and
-- reruns on the update conflict, as a new day row always did. The last row
-- is one a posting usually updates anyway, so taking it writes no page of
-- its own. A row taken without a wait may have stopped being the last just
-- before (another made a later one and committed): the last row is read
-- again and taken until the one held is the last.
--
-- Holding it, a posting needs no more to take the row a new day starts from:
-- whoever could be changing it takes the same row first. The reserved
-- totals need nothing of the kind: each is one row, and its update is the
-- lock. The movements' trigger, which follows the same rules, is in
-- 2610_stock_postings.sql.

SET TERM ^ ;

-- Takes the product and place's balances for the caller's transaction.
CREATE OR ALTER PROCEDURE SP_SALDOPRODUTOTRAVA (IN_FK_PRODUTO VARCHAR(30), IN_FK_LOCALESTOQUE INTEGER)
AS
DECLARE VARIABLE PKTOMADA INTEGER;
DECLARE VARIABLE PKULTIMA INTEGER;
BEGIN
  PKTOMADA = NULL;
  SELECT FIRST 1 PK_SALDOPRODUTO FROM FATSALDOPRODUTO
   WHERE FK_PRODUTO = :IN_FK_PRODUTO AND FK_LOCALESTOQUE = :IN_FK_LOCALESTOQUE
   PLAN (FATSALDOPRODUTO ORDER IX_FATSALDOPRODUTO_PRODUTO)
   ORDER BY DATA DESC
   WITH LOCK
    INTO :PKTOMADA;
  IF (PKTOMADA IS NULL) THEN
    EXECUTE PROCEDURE SP_ESTOQUETRAVA ('S', :IN_FK_PRODUTO, :IN_FK_LOCALESTOQUE);
  WHILE (1 = 1) DO
  BEGIN
    PKULTIMA = NULL;
    SELECT FIRST 1 PK_SALDOPRODUTO FROM FATSALDOPRODUTO
     WHERE FK_PRODUTO = :IN_FK_PRODUTO AND FK_LOCALESTOQUE = :IN_FK_LOCALESTOQUE
     ORDER BY DATA DESC
      INTO :PKULTIMA;
    IF (PKULTIMA IS NOT DISTINCT FROM PKTOMADA) THEN
      LEAVE;
    PKTOMADA = PKULTIMA;
    IF (PKTOMADA IS NULL) THEN
      EXECUTE PROCEDURE SP_ESTOQUETRAVA ('S', :IN_FK_PRODUTO, :IN_FK_LOCALESTOQUE);
    ELSE
      UPDATE FATSALDOPRODUTO SET SALDO = SALDO WHERE PK_SALDOPRODUTO = :PKTOMADA;
  END
END^

CREATE OR ALTER PROCEDURE SP_SALDOPRODUTOAPLICA (IN_FK_PRODUTO VARCHAR(30), IN_FK_LOCALESTOQUE INTEGER,
  IN_DATA DATE, IN_QTDE NUMERIC(18,6))
AS
DECLARE VARIABLE ANTERIOR NUMERIC(18,6);
BEGIN
  IF (IN_FK_PRODUTO IS NULL OR IN_FK_LOCALESTOQUE IS NULL OR IN_DATA IS NULL
      OR IN_QTDE IS NULL OR IN_QTDE = 0) THEN
    EXIT;
  EXECUTE PROCEDURE SP_SALDOPRODUTOTRAVA (:IN_FK_PRODUTO, :IN_FK_LOCALESTOQUE);
  IF (NOT EXISTS (SELECT 1 FROM FATSALDOPRODUTO
                   WHERE FK_PRODUTO = :IN_FK_PRODUTO AND FK_LOCALESTOQUE = :IN_FK_LOCALESTOQUE
                     AND DATA = :IN_DATA)) THEN
  BEGIN
    ANTERIOR = 0;
    SELECT FIRST 1 SALDO FROM FATSALDOPRODUTO
     WHERE FK_PRODUTO = :IN_FK_PRODUTO AND FK_LOCALESTOQUE = :IN_FK_LOCALESTOQUE AND DATA < :IN_DATA
     ORDER BY DATA DESC
      INTO :ANTERIOR;
    INSERT INTO FATSALDOPRODUTO (PK_SALDOPRODUTO, FK_PRODUTO, FK_LOCALESTOQUE, DATA, SALDO)
    VALUES (NEXT VALUE FOR FATSALDOPRODUTO, :IN_FK_PRODUTO, :IN_FK_LOCALESTOQUE, :IN_DATA,
      COALESCE(:ANTERIOR, 0));
  END
  UPDATE FATSALDOPRODUTO SET SALDO = SALDO + :IN_QTDE
   WHERE FK_PRODUTO = :IN_FK_PRODUTO AND FK_LOCALESTOQUE = :IN_FK_LOCALESTOQUE AND DATA >= :IN_DATA;
END^

SET TERM ; ^
