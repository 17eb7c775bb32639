-- Follow-ups: contacts with a client (who, when, the history that classifies
-- them, the text and the date of the next contact), each linked to the
-- document it concerns by the document's key and kind (210 a sales order).
-- The user and the history carry no foreign key: the administrator's login
-- records its own key (-1), and the default history (8) must not make a
-- follow-up fail in a database whose histories were not registered yet.
-- The clients' table belongs to a later area. One generator per table, named after it.

CREATE TABLE ALLFOLLOWUP (
  PK_FOLLOWUP INTEGER NOT NULL,
  FK_COOPERADOR INTEGER,
  FK_FOLLOWUPHIST INTEGER,
  OBS BLOB SUB_TYPE TEXT,
  DATA DATE,
  HORA VARCHAR(8),
  FK_CLIFOR INTEGER,
  DTPROXIMOCONTATO TIMESTAMP,
  CONSTRAINT PK_ALLFOLLOWUP PRIMARY KEY (PK_FOLLOWUP)
);
CREATE INDEX IX_ALLFOLLOWUP_CLIFOR ON ALLFOLLOWUP (FK_CLIFOR);
CREATE SEQUENCE ALLFOLLOWUP;

CREATE TABLE ALLFOLLOWUPLINK (
  PK_FOLLOWUPLINK INTEGER NOT NULL,
  FK_FOLLOWUP INTEGER NOT NULL,
  PK_ORIGEM INTEGER NOT NULL,
  PK_ORIGEMDOC INTEGER NOT NULL,
  CONSTRAINT PK_ALLFOLLOWUPLINK PRIMARY KEY (PK_FOLLOWUPLINK),
  CONSTRAINT FK_ALLFOLLOWUPLINK_FOLLOWUP FOREIGN KEY (FK_FOLLOWUP) REFERENCES ALLFOLLOWUP (PK_FOLLOWUP)
);
CREATE INDEX IX_ALLFOLLOWUPLINK_ORIGEM ON ALLFOLLOWUPLINK (PK_ORIGEM, PK_ORIGEMDOC);
CREATE SEQUENCE ALLFOLLOWUPLINK;
