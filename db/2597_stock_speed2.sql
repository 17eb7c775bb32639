-- The average cost's division made cheaper, with the same results: every
-- cost posting divides the new value by the new quantity, and the digit by
-- digit long division took most of the valuation's time. When the value's
-- scaled integer times 10^8 fits in 64 bits (values up to 9.223.372,0368)
-- one integer division gives the same quotient and remainder; larger values
-- still go digit by digit.

SET TERM ^ ;

-- Value divided by quantity, rounded to 6 decimals (half away from zero),
-- by division on the scaled integers.
CREATE OR ALTER FUNCTION ESTQ_DIVIDE (IN_VALOR NUMERIC(18,4), IN_QTDE NUMERIC(18,6))
RETURNS NUMERIC(18,6)
AS
DECLARE VARIABLE N BIGINT;
DECLARE VARIABLE D BIGINT;
DECLARE VARIABLE R BIGINT;
DECLARE VARIABLE ACC BIGINT;
DECLARE VARIABLE DIGITO BIGINT;
DECLARE VARIABLE I INTEGER;
DECLARE VARIABLE SINAL INTEGER;
DECLARE VARIABLE INTEIRO BIGINT;
BEGIN
  IF (IN_VALOR IS NULL OR IN_QTDE IS NULL OR IN_QTDE = 0) THEN
    RETURN NULL;
  -- The scaled integers, without a product that would need more digits.
  N = CAST(TRUNC(IN_VALOR) AS BIGINT) * 10000 + CAST((IN_VALOR - TRUNC(IN_VALOR)) * 10000 AS BIGINT);
  D = CAST(TRUNC(IN_QTDE) AS BIGINT) * 1000000 + CAST((IN_QTDE - TRUNC(IN_QTDE)) * 1000000 AS BIGINT);
  SINAL = 1;
  IF (N < 0) THEN
  BEGIN
    N = -N;
    SINAL = -SINAL;
  END
  IF (D < 0) THEN
  BEGIN
    D = -D;
    SINAL = -SINAL;
  END
  -- (N / 10^4) / (D / 10^6) = N * 10^2 / D: 8 digits past the whole part
  -- give 6 decimals and the rounding digit's remainder.
  IF (N <= 92233720368) THEN
  BEGIN
    ACC = N * 100000000 / D;
    R = N * 100000000 - ACC * D;
  END
  ELSE
  BEGIN
    ACC = N / D;
    R = N - ACC * D;
    I = 0;
    WHILE (I < 8) DO
    BEGIN
      R = R * 10;
      DIGITO = R / D;
      R = R - DIGITO * D;
      ACC = ACC * 10 + DIGITO;
      I = I + 1;
    END
  END
  IF (R * 2 >= D) THEN
    ACC = ACC + 1;
  INTEIRO = ACC / 1000000;
  RETURN SINAL * (CAST(INTEIRO AS NUMERIC(18,6)) + CAST(ACC - INTEIRO * 1000000 AS NUMERIC(18,6)) / 1000000);
END^

SET TERM ; ^
