-- Every municipality of the country with its IBGE code, from the data file
-- beside the scripts (dados/README.md names its source). A municipality's key
-- is its IBGE code. The first company's city, made with key 1, gains its code
-- and is not added again; a municipality already registered without a code
-- under the same name and state gains its code instead of a twin, and one
-- that has its code already is left as it is.
UPDATE ALLMUNICIPIO SET CodIbge = '3550308'
WHERE Pk_Municipio = 1 AND Fk_UF = 'SP' AND Municipio = 'São Paulo' AND (CodIbge IS NULL OR CodIbge = '');

SET TERM ^ ;

LOAD 'dados/municipios_ibge.csv'
EXECUTE BLOCK (CODIGO VARCHAR(10) = ?, NOME VARCHAR(60) = ?, UF VARCHAR(2) = ?) AS
  DECLARE CHAVE INTEGER;
BEGIN
  IF (EXISTS (SELECT 1 FROM ALLMUNICIPIO WHERE CodIbge = :CODIGO)) THEN
    EXIT;
  UPDATE ALLMUNICIPIO SET CodIbge = :CODIGO
  WHERE (CodIbge IS NULL OR CodIbge = '') AND Fk_UF = :UF AND UPPER(Municipio) = UPPER(:NOME);
  IF (ROW_COUNT > 0) THEN
    EXIT;
  CHAVE = CAST(:CODIGO AS INTEGER);
  -- A key a user gave by hand to another municipality: the next free one.
  WHILE (EXISTS (SELECT 1 FROM ALLMUNICIPIO WHERE Pk_Municipio = :CHAVE)) DO
    CHAVE = NEXT VALUE FOR ALLMUNICIPIO;
  INSERT INTO ALLMUNICIPIO (Pk_Municipio, CodIbge, Municipio, Fk_UF, Estado, aliqIss)
    SELECT :CHAVE, :CODIGO, :NOME, :UF, U.Estado, 0 FROM RDB$DATABASE LEFT JOIN ALLUF U ON U.Pk_UF = :UF;
END^

SET TERM ; ^
