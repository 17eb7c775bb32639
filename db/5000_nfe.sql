-- NF-e: the record of each note that was ever sent to the tax authority,
-- keyed by the note's own key: access key, receipt, authorisation protocol,
-- the authority's last answer, the XML as sent and as returned, and the
-- cancellation data.
CREATE TABLE NFE (
  Pk_pedidonota INTEGER NOT NULL,
  Id_nfe VARCHAR(60),
  Numerorecibo VARCHAR(30),
  Numprotocolorec VARCHAR(30),
  Protocolocancelamento VARCHAR(30),
  Textoretorno VARCHAR(1000),
  Xmlnfe BLOB SUB_TYPE TEXT,
  Contingencia VARCHAR(2),
  Xml_Cancelamento BLOB SUB_TYPE TEXT,
  DataHrCancel TIMESTAMP,
  CONSTRAINT PK_NFE PRIMARY KEY (Pk_pedidonota)
);
CREATE INDEX IX_NFE_IDNFE ON NFE (Id_nfe);
