-- Every municipality of the country with its IBGE code, from the data file
-- beside the scripts (dados/README.md names its source). A municipality's key
-- is its IBGE code. The first company's city, made with key 1, gains its code
-- and is not added again; a municipality already registered without a code
-- under the same name and state gains its code instead of a twin; one that has
-- its code already is left as it is; one whose key a user gave by hand to
-- another place takes the generator's next key.
UPDATE ALLMUNICIPIO SET CodIbge = '3550308'
WHERE Pk_Municipio = 1 AND Fk_UF = 'SP' AND Municipio = 'São Paulo' AND (CodIbge IS NULL OR CodIbge = '');

-- The file's rows pass through a table of the load's own, emptied at the
-- commit, so that the municipalities go in by a few statements over the list
-- (made again by a later script that loads a newer file).
RECREATE GLOBAL TEMPORARY TABLE KX_CARGAMUNICIPIO (
  CODIGO VARCHAR(10) NOT NULL,
  NOME VARCHAR(60),
  UF VARCHAR(2),
  CONSTRAINT PK_KX_CARGAMUNICIPIO PRIMARY KEY (CODIGO)
) ON COMMIT DELETE ROWS;

LOAD 'dados/municipios_ibge.csv' INSERT INTO KX_CARGAMUNICIPIO (CODIGO, NOME, UF) VALUES (?, ?, ?);

UPDATE ALLMUNICIPIO M
SET M.CodIbge = (SELECT FIRST 1 C.CODIGO FROM KX_CARGAMUNICIPIO C
                 WHERE C.UF = M.Fk_UF AND UPPER(C.NOME) = UPPER(M.Municipio) ORDER BY C.CODIGO)
WHERE (M.CodIbge IS NULL OR M.CodIbge = '')
  AND EXISTS (SELECT 1 FROM KX_CARGAMUNICIPIO C
              WHERE C.UF = M.Fk_UF AND UPPER(C.NOME) = UPPER(M.Municipio)
                AND NOT EXISTS (SELECT 1 FROM ALLMUNICIPIO O WHERE O.CodIbge = C.CODIGO));

INSERT INTO ALLMUNICIPIO (Pk_Municipio, CodIbge, Municipio, Fk_UF, Estado, aliqIss)
  SELECT CAST(C.CODIGO AS INTEGER), C.CODIGO, C.NOME, C.UF, U.Estado, 0
  FROM KX_CARGAMUNICIPIO C LEFT JOIN ALLUF U ON U.Pk_UF = C.UF
  WHERE NOT EXISTS (SELECT 1 FROM ALLMUNICIPIO M WHERE M.CodIbge = C.CODIGO)
    AND NOT EXISTS (SELECT 1 FROM ALLMUNICIPIO M WHERE M.Pk_Municipio = CAST(C.CODIGO AS INTEGER));

INSERT INTO ALLMUNICIPIO (Pk_Municipio, CodIbge, Municipio, Fk_UF, Estado, aliqIss)
  SELECT NEXT VALUE FOR ALLMUNICIPIO, C.CODIGO, C.NOME, C.UF, U.Estado, 0
  FROM KX_CARGAMUNICIPIO C LEFT JOIN ALLUF U ON U.Pk_UF = C.UF
  WHERE NOT EXISTS (SELECT 1 FROM ALLMUNICIPIO M WHERE M.CodIbge = C.CODIGO);
