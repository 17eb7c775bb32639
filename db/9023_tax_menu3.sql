-- Menu leaves of the fiscal formulas, their automation, the note operations
-- and the commercial preferences, for new databases and for those made
-- before these screens existed; matched by nickname, so a leaf an
-- administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTCOMTABFIS', 'Fiscal', '1', 20);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTCOMTABFIS', 'ACTCOMTABFISMAC', 'Fórmulas Fiscais', '0', 3);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTCOMTABFIS', 'ACTCOMTABFISAUTMAC', 'Automação de Fórmulas Fiscais', '0', 4);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTCOMTABFIS', 'ACTCOMTABFISOPENOT', 'Operações de Nota Fiscal', '0', 5);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTCON', 'ACTCOMCONPRE', 'Preferências Comerciais', '0', 7);

-- Whether a fiscal formula may fix any cost centre of the company, or only
-- those linked to its financial appropriation (the default).
SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS(SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'FINPREFERENCIA'
                 AND RDB$FIELD_NAME = 'CENTROCUSTOSEMAPROP')) THEN
    EXECUTE STATEMENT 'ALTER TABLE FINPREFERENCIA ADD CentroCustoSemAprop CHAR(1) DEFAULT ''0''';
END^

SET TERM ; ^
