-- Starter configuration: the first company's commercial preferences name the
-- shipped NF-e series "NFE" as the series of its outgoing notes, so that a
-- new company bills its first orders into NF-e without a register of its
-- own. A preference that already names a series keeps it; the administrator
-- may change it under the commercial preferences.
UPDATE FATPREFERENCIA P
SET P.FK_SERIENOTASAIDA = 'NFE'
WHERE (P.FK_SERIENOTASAIDA IS NULL OR TRIM(P.FK_SERIENOTASAIDA) = '')
  AND EXISTS (SELECT 1 FROM ALLEMPRESAS E
              JOIN FATSERIENOTAEMPRESA S ON S.FK_EMPRESA = E.PK_EMPRESAS AND S.FK_SERIENOTA = 'NFE'
              WHERE E.PK_EMPRESAS = 1 AND E.FK_PREFERENCIA = P.PK_PREFERENCIA);
