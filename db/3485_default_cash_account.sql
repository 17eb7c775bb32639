-- The first company's cash: the current account its receivable and payable
-- titles go to until the company names its bank accounts. A database in use
-- receives it too, only where the company has no current account at all and
-- its finance preferences name none; nothing a user has is changed. Its key
-- stands apart from the accounts the users number from 1.

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM ALLEMPRESAS WHERE PK_EMPRESAS = 1)) THEN
    EXIT;
  IF (EXISTS (SELECT 1 FROM ALLCONTACORRENTE WHERE FK_EMPRESAS = 1 OR PK_CONTACORRENTE = 900)) THEN
    EXIT;
  IF (EXISTS (SELECT 1 FROM FINPREFERENCIA WHERE FK_EMPRESAS = 1
                AND (FK_CONTACORRENTE_CREC IS NOT NULL OR FK_CONTACORRENTE_CPAG IS NOT NULL))) THEN
    EXIT;
  INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, CODIGO, DESCRICAO, COMPOEFLUXOCAIXA, ATIVO)
  VALUES (900, 1, 'CAIXA', 'CAIXA', '1', '1');
  UPDATE FINPREFERENCIA SET FK_CONTACORRENTE_CREC = 900, FK_CONTACORRENTE_CPAG = 900
  WHERE FK_EMPRESAS = 1;
END^

SET TERM ; ^
