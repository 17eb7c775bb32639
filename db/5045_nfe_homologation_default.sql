-- A company sends its NF-e to the authority's homologation environment until
-- an administrator chooses production: a new preference row starts with "2",
-- and a row that never had the setting is given it. A choice already made
-- ("1" or "2") is kept.
ALTER TABLE FATPREFERENCIA ALTER COLUMN AmbienteNFe SET DEFAULT '2';
UPDATE FATPREFERENCIA SET AmbienteNFe = '2' WHERE AmbienteNFe IS NULL OR TRIM(AmbienteNFe) = '';
