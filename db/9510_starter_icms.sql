-- Starter configuration: the ICMS rates of every state and an ICMS class
-- that applies them, as base rows the administrator may change.
-- Internal (modal) rates of each state, in force at the start of 2025, as the
-- states' ICMS regulations set them (the general rate of each RICMS; public
-- tables of the period: "Tabela ICMS 2025 - alíquotas internas por estado").
-- Interstate rates: Resolução do Senado Federal nº 22, de 19/05/1989 - 12 %,
-- and 7 % from the South and Southeast (except Espírito Santo) to the North,
-- Northeast, Centre-West and Espírito Santo; Resolução do Senado Federal
-- nº 13, de 25/04/2012 - 4 % for imported goods (goods-origin digits 1, 2, 3
-- and 8 of the CST, Ajuste SINIEF 20/2012 and Convênio ICMS 38/2013).
-- Rates change by state law: the administrator keeps them current in the
-- state register and in the class.

-- The state register's internal rate, where none is set.
MERGE INTO ALLUF U
USING (
            SELECT 'AC' AS UF, CAST(19 AS NUMERIC(15,4)) AS ALIQ FROM RDB$DATABASE
  UNION ALL SELECT 'AL', 19 FROM RDB$DATABASE
  UNION ALL SELECT 'AM', 20 FROM RDB$DATABASE
  UNION ALL SELECT 'AP', 18 FROM RDB$DATABASE
  UNION ALL SELECT 'BA', 20.5 FROM RDB$DATABASE
  UNION ALL SELECT 'CE', 20 FROM RDB$DATABASE
  UNION ALL SELECT 'DF', 20 FROM RDB$DATABASE
  UNION ALL SELECT 'ES', 17 FROM RDB$DATABASE
  UNION ALL SELECT 'GO', 19 FROM RDB$DATABASE
  UNION ALL SELECT 'MA', 22 FROM RDB$DATABASE
  UNION ALL SELECT 'MG', 18 FROM RDB$DATABASE
  UNION ALL SELECT 'MS', 17 FROM RDB$DATABASE
  UNION ALL SELECT 'MT', 17 FROM RDB$DATABASE
  UNION ALL SELECT 'PA', 19 FROM RDB$DATABASE
  UNION ALL SELECT 'PB', 20 FROM RDB$DATABASE
  UNION ALL SELECT 'PE', 20.5 FROM RDB$DATABASE
  UNION ALL SELECT 'PI', 21 FROM RDB$DATABASE
  UNION ALL SELECT 'PR', 19.5 FROM RDB$DATABASE
  UNION ALL SELECT 'RJ', 20 FROM RDB$DATABASE
  UNION ALL SELECT 'RN', 18 FROM RDB$DATABASE
  UNION ALL SELECT 'RO', 19.5 FROM RDB$DATABASE
  UNION ALL SELECT 'RR', 20 FROM RDB$DATABASE
  UNION ALL SELECT 'RS', 17 FROM RDB$DATABASE
  UNION ALL SELECT 'SC', 17 FROM RDB$DATABASE
  UNION ALL SELECT 'SE', 19 FROM RDB$DATABASE
  UNION ALL SELECT 'SP', 18 FROM RDB$DATABASE
  UNION ALL SELECT 'TO', 20 FROM RDB$DATABASE
) N ON U.PK_UF = N.UF
WHEN MATCHED AND COALESCE(U.AliqInternaIcms, 0) = 0 THEN UPDATE SET U.AliqInternaIcms = N.ALIQ;

-- The class "Tributada integralmente" (CST x00) seen from the state of the
-- first company (the one every installation ships): per destination state
-- the rate of the operation - the internal rate inside the state, the
-- interstate rate outside it - with the destination's internal rate for the
-- interstate sharing; an exception per destination for imported goods
-- (4 %); and, for the notes that come into that state (purchases, returns),
-- an exception per origin state and goods origin with the interstate rate
-- of that route (4 % for imported goods, 7 % from the South and Southeast to
-- the other regions, 12 % otherwise), since a rate row is read by the
-- destination alone. The starter rows take keys from 9001 on, a block of their own,
-- so that the keys the registers generate (from 1) never meet them. A
-- database that already has a class of that name receives nothing.
SET TERM ^ ;

EXECUTE BLOCK AS
  DECLARE ORIGEM VARCHAR(2);
  DECLARE INTERNA_ORIGEM NUMERIC(15,4);
  DECLARE DESTINO VARCHAR(2);
  DECLARE INTERNA_DESTINO NUMERIC(15,4);
  DECLARE ALIQ NUMERIC(15,4);
  DECLARE CHAVE INTEGER = 9000;
  DECLARE EXCECAO INTEGER = 9000;
  DECLARE DIGITO CHAR(1);
  DECLARE I INTEGER;
  DECLARE SULSUDESTE_ORIGEM SMALLINT;
BEGIN
  IF (EXISTS (SELECT 1 FROM FATCLASSEICMS WHERE PK_ClasseIcms = 9001
              OR UPPER(TRIM(Descricao)) = 'TRIBUTADA INTEGRALMENTE')) THEN
    EXIT;
  SELECT COALESCE((SELECT FIRST 1 UPPER(E.FK_UF) FROM ALLEMPRESAS E WHERE E.PK_EMPRESAS = 1), 'SP')
    FROM RDB$DATABASE INTO :ORIGEM;
  IF (NOT EXISTS (SELECT 1 FROM ALLUF WHERE PK_UF = :ORIGEM)) THEN
    ORIGEM = 'SP';
  SELECT COALESCE(AliqInternaIcms, 0) FROM ALLUF WHERE PK_UF = :ORIGEM INTO :INTERNA_ORIGEM;

  INSERT INTO FATCLASSEICMS (PK_ClasseIcms, Descricao, ReducaoEntrada, ReducaoSaida)
    VALUES (9001, 'Tributada integralmente', '0', '0');

  FOR SELECT PK_UF, COALESCE(AliqInternaIcms, 0) FROM ALLUF
      WHERE CHAR_LENGTH(TRIM(PK_UF)) = 2 AND PK_UF <> 'EX'
      ORDER BY PK_UF INTO :DESTINO, :INTERNA_DESTINO DO
  BEGIN
    IF (DESTINO = ORIGEM) THEN
      ALIQ = INTERNA_ORIGEM;
    ELSE IF (ORIGEM IN ('SP', 'MG', 'RJ', 'PR', 'SC', 'RS')
             AND DESTINO NOT IN ('SP', 'MG', 'RJ', 'PR', 'SC', 'RS')) THEN
      ALIQ = 7;
    ELSE
      ALIQ = 12;
    CHAVE = CHAVE + 1;
    INSERT INTO FATCLASSEICMSALIQ (PK_ClasseIcmsAliq, FK_ClasseIcms, FK_UF, AliqIcms, Cst2Digito,
                                   AliqReducao, AliqDif, AliqInternaIcms)
      VALUES (:CHAVE, 9001, :DESTINO, :ALIQ, '00', 0, 0, :INTERNA_DESTINO);
    IF (DESTINO <> ORIGEM) THEN
    BEGIN
      I = 1;
      WHILE (I <= 4) DO
      BEGIN
        DIGITO = DECODE(I, 1, '1', 2, '2', 3, '3', '8');
        EXCECAO = EXCECAO + 1;
        INSERT INTO FATCLASSEICMSORIGDEST (PK_ClasseIcmsOrigDest, FK_ClasseIcms, FK_UFOrigem, FK_UFDestino,
                                           AliqOrigem, AliqDestino, CST_SegDig, CST_PrimDig, AliqReducao, AliqDif)
          VALUES (:EXCECAO, 9001, :ORIGEM, :DESTINO, :INTERNA_ORIGEM, 4, '00', :DIGITO, 0, 0);
        I = I + 1;
      END
      -- Into the state from this one: every goods origin "0" to "8".
      SULSUDESTE_ORIGEM = IIF(DESTINO IN ('SP', 'MG', 'RJ', 'PR', 'SC', 'RS'), 1, 0);
      I = 0;
      WHILE (I <= 8) DO
      BEGIN
        IF (I IN (1, 2, 3, 8)) THEN
          ALIQ = 4;
        ELSE IF (SULSUDESTE_ORIGEM = 1 AND ORIGEM NOT IN ('SP', 'MG', 'RJ', 'PR', 'SC', 'RS')) THEN
          ALIQ = 7;
        ELSE
          ALIQ = 12;
        EXCECAO = EXCECAO + 1;
        INSERT INTO FATCLASSEICMSORIGDEST (PK_ClasseIcmsOrigDest, FK_ClasseIcms, FK_UFOrigem, FK_UFDestino,
                                           AliqOrigem, AliqDestino, CST_SegDig, CST_PrimDig, AliqReducao, AliqDif)
          VALUES (:EXCECAO, 9001, :DESTINO, :ORIGEM, :INTERNA_DESTINO, :ALIQ, '00', CAST(:I AS CHAR(1)), 0, 0);
        I = I + 1;
      END
    END
  END
END^

SET TERM ; ^
