-- What the commission generation, the bonus rules and their screens add: the
-- money of a commission line kept to four places, the seller's base day, the
-- kind and dates of a bonus rule, the commission a bonus period produced, and
-- the view of sellers the look-ups list. Columns of tables of other areas are
-- added only when missing.

ALTER TABLE COMISSAO ALTER COLUMN ValorCobranca TYPE NUMERIC(18,4);
ALTER TABLE COMISSAO ALTER COLUMN ValorBaseComissao TYPE NUMERIC(18,4);
ALTER TABLE COMISSAO ALTER COLUMN ValorComissao TYPE NUMERIC(18,4);
ALTER TABLE COMISSAO ALTER COLUMN Meta TYPE NUMERIC(18,4);

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS(SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'FATCLIFORVEND'
                 AND RDB$FIELD_NAME = 'DIABASECOMISSAO')) THEN
    EXECUTE STATEMENT 'ALTER TABLE FATCLIFORVEND ADD DIABASECOMISSAO INTEGER';
END^

SET TERM ; ^

COMMIT;

-- Kind of a rule: 0 all sales, 1 one product group, 2 one product.
ALTER TABLE REGRABONUS ADD FK_TipoRegra INTEGER DEFAULT 0;
ALTER TABLE REGRABONUS ADD DataGeracao DATE;
ALTER TABLE REGRABONUS ADD DataValidade DATE;

-- The commission row a generated bonus period wrote.
ALTER TABLE REGRABONUSITEMHIST ADD FK_Comissao INTEGER;

COMMIT;

-- REGRABONUSITEM.ValorFixo holds 1 (PercBonus is an amount) or 0 (a rate).

-- Sellers as the look-ups list them.
CREATE OR ALTER VIEW VIEWFATVENDEDORES (PK_CLIFOR, NOME, PAGTOCOMISSAO, PERCCOMISSAO, SITUACAO) AS
SELECT C.PK_CLIFOR, C.NOME, V.PAGTOCOMISSAO, V.PERCCOMISSAO, COALESCE(C.SITUACAO, 'A')
FROM ALLCLIFOR C
LEFT JOIN FATCLIFORVEND V ON V.FK_CLIFOR = C.PK_CLIFOR
WHERE C.VENDEDOR = '1';

COMMIT;
