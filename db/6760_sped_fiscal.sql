-- The EFD ICMS/IPI file: the IPI adjustment codes offered on its wizard, the
-- IPI balance carried out of each month (read as the next month's opening
-- balance), the change log of participants' registration data, and the own
-- goods held at third parties' places, per party, from the stock movements.

CREATE TABLE SPEDCODAJUSTEAPURACAO (
  PK_SPEDCODAJUSTEAPURACAO VARCHAR(2) NOT NULL,
  DESCRICAO VARCHAR(255),
  CONSTRAINT PK_SPEDCODAJUSTEAPURACAO PRIMARY KEY (PK_SPEDCODAJUSTEAPURACAO)
);

-- Month key "mm/yyyy".
CREATE TABLE SPEDAPURACAOIPI (
  PK_SPEDAPURACAOIPI VARCHAR(7) NOT NULL,
  VALORIPI NUMERIC(15,2),
  CONSTRAINT PK_SPEDAPURACAOIPI PRIMARY KEY (PK_SPEDAPURACAOIPI)
);

-- One row per changed field of a participant: the key of the participant,
-- the date of the change, the field's number in its record and the former text.
CREATE TABLE LOGSPED (
  PK_LOGSPED INTEGER NOT NULL,
  DATA TIMESTAMP,
  TABELA VARCHAR(31),
  NR_CAMPO INTEGER,
  CONT_ANT VARCHAR(255),
  PK VARCHAR(30),
  CONSTRAINT PK_LOGSPED PRIMARY KEY (PK_LOGSPED)
);
CREATE INDEX IX_LOGSPED_PK ON LOGSPED (PK, DATA);
CREATE SEQUENCE LOGSPED;

-- Movements at places that hold the company's goods in third parties' hands;
-- the party is the client or supplier of the note that moved the goods.
CREATE OR ALTER VIEW VIEW_SALDOMATERIALTERCEIRO (PK_LOCALESTOQUE, PK_PRODUTO, FK_CLIFOR, PK_EMPRESAS, DATA,
  QUANTIDADE) AS
SELECT L.PK_LOCALESTOQUE, M.FK_PRODUTO, PN.FK_CLIFOR, L.FK_EMPRESAS, M.DATA,
  COALESCE(M.QUANTENTRADA, 0) - COALESCE(M.QUANTSAIDA, 0)
FROM FATMOVESTOQUE M
INNER JOIN FATLOCALESTOQUE L ON (L.PK_LOCALESTOQUE = M.FK_LOCALESTOQUE)
INNER JOIN PEDIDONOTA PN ON (PN.PK_PEDIDONOTA = M.FK_NOTAFISCAL)
WHERE L.POSSEPRODUTO = '1';
