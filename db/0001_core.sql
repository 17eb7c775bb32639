-- Keys made unique across databases: DB_ID is this database's number (1 to 99,
-- 0 when keys are not distributed) and BASE_GENERATOR the base added to every
-- distributed key. Both are set per installation with ALTER SEQUENCE ... RESTART.
CREATE SEQUENCE DB_ID;
CREATE SEQUENCE BASE_GENERATOR;

GRANT USAGE ON SEQUENCE DB_ID TO PUBLIC;
GRANT USAGE ON SEQUENCE BASE_GENERATOR TO PUBLIC;
