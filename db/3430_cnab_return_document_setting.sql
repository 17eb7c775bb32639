-- Whether a collection return whose document number reads all zeros looks the
-- title up by its bank number instead ("1"/"0").
ALTER TABLE FINCNABDEF ADD NUMBANCARIOCOMODOCTO CHAR(1) DEFAULT '0';
COMMIT;
UPDATE FINCNABDEF SET NUMBANCARIOCOMODOCTO = '0' WHERE NUMBANCARIOCOMODOCTO IS NULL;
COMMIT;
