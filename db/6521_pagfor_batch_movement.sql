-- A payment batch (kind 127) is the document of the payments a bank's
-- return confirms: their write-offs move no account of their own, so the
-- batch is what debits the account, and the return reconciles that movement
-- when the finance preference says so. Without a movement the money paid by
-- the bank never left the account in the books.
UPDATE FINTIPODOC SET GERAMOVTOCTACORR = '1' WHERE PK_TIPODOC = 127;
COMMIT;
