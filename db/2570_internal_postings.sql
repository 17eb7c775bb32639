-- What the direct stock postings of internal control lines read beyond the
-- least form of the internal control documents: the line's document
-- reference, copied onto its movements, and the general switch that turns
-- balance implantations into rotating inventories.
ALTER TABLE FATCONTROLEINTERNOADJ ADD DOCUMENTO VARCHAR(30);
ALTER TABLE CONFIGGERAL ADD INVENTARIOROTATIVO CHAR(1) DEFAULT '0';
-- The implantation listing reads the documents of a type in a period.
CREATE INDEX IX_FATCONTROLEINTERNOEST_TIPO ON FATCONTROLEINTERNOEST (TIPO, DATA);
