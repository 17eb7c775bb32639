-- Starter configuration: the banks of the country by their compensation
-- number, from the data file beside the scripts (dados/README.md names its
-- source and date), with the banks whose slips the program prints and that
-- have since been merged into others (151 Nossa Caixa, 356 Real, 409
-- Unibanco), for the titles and accounts still kept under their numbers.
-- A bank already registered is left as the user has it.

RECREATE GLOBAL TEMPORARY TABLE KX_CARGABANCO (
  CODIGO VARCHAR(3) NOT NULL,
  NOME VARCHAR(60),
  REDUZIDO VARCHAR(20),
  CONSTRAINT PK_KX_CARGABANCO PRIMARY KEY (CODIGO)
) ON COMMIT DELETE ROWS;

LOAD 'dados/bancos.csv' INSERT INTO KX_CARGABANCO (CODIGO, NOME, REDUZIDO) VALUES (?, ?, ?);

INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO, NOMEREDUZIDO)
  SELECT C.CODIGO, C.NOME, C.REDUZIDO
  FROM KX_CARGABANCO C
  WHERE NOT EXISTS (SELECT 1 FROM ALLBANCOS B WHERE B.PK_BANCOS = C.CODIGO);
