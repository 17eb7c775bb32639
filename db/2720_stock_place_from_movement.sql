-- A product moved at a stock place is registered at that place. The balance
-- queries, the inventory and the minimum-stock checks read the places of a
-- product from FATPRODLOCALEST, so a note posted at a place the product was
-- never linked to left stock that "Saldo Estoque" refused ("Produto não
-- cadastrado para esta empresa.") and that the inventory did not list.
-- The first movement at a place adds the product's row there, in the company
-- of the place, active and not default (the default place, which orders
-- propose, stays the one the product register chose). A row already there,
-- active or not, is left as it is.

SET TERM ^ ;

CREATE OR ALTER PROCEDURE SP_PRODLOCALESTREGISTRA (IN_FK_PRODUTO VARCHAR(30), IN_FK_LOCALESTOQUE INTEGER)
AS
DECLARE VARIABLE EMPRESA INTEGER;
DECLARE VARIABLE CHAVE BIGINT;
DECLARE VARIABLE BANCO BIGINT;
DECLARE VARIABLE BASE BIGINT;
BEGIN
  IF (IN_FK_PRODUTO IS NULL OR IN_FK_LOCALESTOQUE IS NULL) THEN
    EXIT;
  IF (EXISTS (SELECT 1 FROM FATPRODLOCALEST
               WHERE FK_PRODUTO = :IN_FK_PRODUTO AND FK_LOCALESTOQUE = :IN_FK_LOCALESTOQUE)) THEN
    EXIT;
  EMPRESA = NULL;
  SELECT FK_EMPRESAS FROM FATLOCALESTOQUE WHERE PK_LOCALESTOQUE = :IN_FK_LOCALESTOQUE INTO :EMPRESA;
  -- The key as the program makes a distributed one: the generator's value
  -- times 100, plus this database's number and the base, when keys are
  -- distributed (DB_ID above 0).
  -- A key a row brought from elsewhere already holds is passed over.
  BANCO = GEN_ID(DB_ID, 0);
  BASE = GEN_ID(BASE_GENERATOR, 0);
  CHAVE = NULL;
  WHILE (CHAVE IS NULL OR EXISTS (SELECT 1 FROM FATPRODLOCALEST WHERE PK_PRODLOCALEST = :CHAVE)) DO
  BEGIN
    CHAVE = NEXT VALUE FOR FATPRODLOCALEST;
    IF (BANCO > 0) THEN
      CHAVE = CHAVE * 100 + BANCO + IIF(BASE > 0, BASE, 0);
  END
  INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ESTOQUEDEFAULT, ATIVO)
  VALUES (:CHAVE, :IN_FK_PRODUTO, :EMPRESA, :IN_FK_LOCALESTOQUE, '0', '1');
END^

CREATE OR ALTER TRIGGER FATMOVESTOQUE_LOCALPRODUTO FOR FATMOVESTOQUE ACTIVE AFTER INSERT OR UPDATE POSITION 1
AS
BEGIN
  IF (UPDATING) THEN
    IF (NEW.FK_PRODUTO IS NOT DISTINCT FROM OLD.FK_PRODUTO
        AND NEW.FK_LOCALESTOQUE IS NOT DISTINCT FROM OLD.FK_LOCALESTOQUE) THEN
      EXIT;
  EXECUTE PROCEDURE SP_PRODLOCALESTREGISTRA (NEW.FK_PRODUTO, NEW.FK_LOCALESTOQUE);
END^

-- The movements already posted register their places once.
EXECUTE BLOCK
AS
DECLARE VARIABLE PRODUTO VARCHAR(30);
DECLARE VARIABLE LUGAR INTEGER;
BEGIN
  FOR SELECT DISTINCT M.FK_PRODUTO, M.FK_LOCALESTOQUE FROM FATMOVESTOQUE M
       WHERE NOT EXISTS (SELECT 1 FROM FATPRODLOCALEST L
                          WHERE L.FK_PRODUTO = M.FK_PRODUTO AND L.FK_LOCALESTOQUE = M.FK_LOCALESTOQUE)
       ORDER BY M.FK_PRODUTO, M.FK_LOCALESTOQUE
      INTO :PRODUTO, :LUGAR
  DO
    EXECUTE PROCEDURE SP_PRODLOCALESTREGISTRA (:PRODUTO, :LUGAR);
END^

SET TERM ; ^
