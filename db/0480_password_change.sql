-- Passwords of the users beyond their hash.
-- TROCARSENHA "1": the password is a known one (the first administrator's
-- shipped password) and must be changed at the next login before the user may
-- work; a change of his own password clears it.
-- SALBANCO: the user's own salt (base64) of the password his login on a
-- Firebird server gets, derived from his whole password; empty until the
-- program first gives him a server login.

ALTER TABLE WFCOOPERADOR ADD TROCARSENHA CHAR(1) DEFAULT '0';
ALTER TABLE WFCOOPERADOR ADD SALBANCO VARCHAR(40);
UPDATE WFCOOPERADOR SET TROCARSENHA = '0';

-- A database made before this script still has the first administrator with
-- the password the installation guide gives to everybody.
UPDATE WFCOOPERADOR SET TROCARSENHA = '1'
  WHERE PK_COOPERADOR = 1 AND LOGIN = 'ADMINISTRADOR'
    AND SENHA = 'PBKDF2-SHA256$100000$T2GB8JiJmO3rOLmf3WrMtQ==$KVRYmj83uSYizeDqbGIUxDOZC9mb0u6tYY9iJ02N+zE=';
