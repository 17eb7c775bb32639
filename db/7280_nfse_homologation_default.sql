-- A company sends its service notes to the city's homologation (test)
-- environment until an administrator chooses production, as for the NF-e:
-- a new company starts with "1", and a company that never had the setting
-- is given it. A choice already made is kept.
ALTER TABLE ALLEMPRESAS ALTER COLUMN AmbienteNFse SET DEFAULT '1';
UPDATE ALLEMPRESAS SET AmbienteNFse = '1' WHERE AmbienteNFse IS NULL OR TRIM(AmbienteNFse) = '';
