-- The note an imported apportionment row brings from the outside system.
ALTER TABLE FINCPAGAPROPRATEIO ADD OBS VARCHAR(100);
