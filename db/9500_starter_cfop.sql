-- Starter configuration: the codes of fiscal operations and services (CFOP)
-- of the national table, from the data file beside the scripts
-- (dados/README.md names its source and date). Each code comes with the
-- table's wording in the detailed description and a form of it that fits the
-- description's 60 characters. A code already registered is left as the user
-- has it; the administrator may change or deactivate any of them later.
-- Only entries ("1", "2", "3") and exits ("5", "6", "7") are codes of their
-- own: the group headings of the table (x.000, x.100, ...) are not loaded.

RECREATE GLOBAL TEMPORARY TABLE KX_CARGACFOP (
  CODIGO VARCHAR(6) NOT NULL,
  DESCRICAO VARCHAR(60),
  DETALHADA VARCHAR(1000),
  CONSTRAINT PK_KX_CARGACFOP PRIMARY KEY (CODIGO)
) ON COMMIT DELETE ROWS;

LOAD 'dados/cfop.csv' INSERT INTO KX_CARGACFOP (CODIGO, DESCRICAO, DETALHADA) VALUES (?, ?, ?);

-- The flags (service, commission, prices) keep the register's defaults: the
-- administrator sets them for the codes the company uses.
INSERT INTO FATCFOP (PK_Cfop, Descricao, DescricaoDetalhada)
  SELECT C.CODIGO, C.DESCRICAO, C.DETALHADA
  FROM KX_CARGACFOP C
  WHERE NOT EXISTS (SELECT 1 FROM FATCFOP F WHERE F.PK_Cfop = C.CODIGO);
