-- The service modalities a contract item may name (look-up of the items
-- screen): the least form, key and description.
CREATE TABLE MODALIDADESERVICO (
  PK_MODALIDADESERVICO INTEGER NOT NULL,
  DESCRICAO VARCHAR(60),
  CONSTRAINT PK_MODALIDADESERVICO PRIMARY KEY (PK_MODALIDADESERVICO)
);
