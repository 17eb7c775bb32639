-- Starter configuration: the first company's cost centre "Geral", related to
-- the appropriations the starter formulas post to (sales, purchases and
-- their returns), so that an item charged to it passes the check that its
-- cost centre belongs to its formula's appropriation and a first purchase or
-- sale posts without a link made by hand. The administrator may rename it,
-- add others under "Centro de Custos" and relate them under "Apropriação
-- Financeira". Keys from 9001 on, like the other starter rows; a company
-- that already has a cost centre "Geral" receives none.

SET TERM ^ ;

EXECUTE BLOCK AS
  DECLARE VARIABLE APROP INTEGER;
BEGIN
  IF (EXISTS (SELECT 1 FROM ALLEMPRESAS WHERE PK_EMPRESAS = 1)
      AND NOT EXISTS (SELECT 1 FROM CONCENTROCUSTO WHERE PK_CENTROCUSTO = 9001
                      OR (FK_EMPRESAS = 1 AND UPPER(TRIM(DESCRICAO)) = 'GERAL'))) THEN
    INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO, APELIDO, FK_EMPRESAS, ATIVO)
      VALUES (9001, '1', 'Geral', 'GERAL', 1, '1');

  IF (EXISTS (SELECT 1 FROM CONCENTROCUSTO WHERE PK_CENTROCUSTO = 9001)) THEN
    FOR SELECT PK_APROPFINAN FROM FINAPROPFINAN WHERE PK_APROPFINAN BETWEEN 9001 AND 9004 INTO :APROP DO
      IF (NOT EXISTS (SELECT 1 FROM FINAPROPFINANCCUSTO WHERE PK_APROPFINANCCUSTO = :APROP
                      OR (FK_APROPFINAN = :APROP AND FK_CENTROCUSTO = 9001))) THEN
        INSERT INTO FINAPROPFINANCCUSTO (PK_APROPFINANCCUSTO, FK_APROPFINAN, FK_CENTROCUSTO)
          VALUES (:APROP, :APROP, 9001);
END^

SET TERM ; ^
