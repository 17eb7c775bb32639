-- Exchange-file layouts (bank remittance and return, supplier payment, fiscal and
-- accounting releases, EDI). EDILAYOUT holds the whole layout definition as
-- text: the general information and the columns as client data set XML packets
-- between their markers, the code tables inside the general information.
CREATE TABLE ALLEDILAYOUT (
  PK_EDILAYOUT INTEGER NOT NULL,
  DESCRICAO VARCHAR(40),
  VERSAO VARCHAR(10),
  DTCONFECCAO TIMESTAMP,
  OBJETIVO CHAR(1),
  FK_EDITIPO INTEGER,
  IDFORCLIINFO INTEGER,
  EDILAYOUT BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_ALLEDILAYOUT PRIMARY KEY (PK_EDILAYOUT)
);
