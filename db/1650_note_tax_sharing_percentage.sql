-- The interstate sharing percentage the tax engine split an item's ICMS
-- difference with, kept beside the values it gave.
ALTER TABLE PEDIDONOTAIMPOSTO ADD PERCPARTILHA NUMERIC(15,4);
