-- Printing stored layouts on text printers and notes through them.
-- ATIVAIMPRDESCONDENSADA: the dot-matrix start of page switches condensed
-- print off instead of on. CLASSIFICACOESPREIMPRESSASNOTA: the fiscal
-- classifications already printed on the note form, separated by ";".
ALTER TABLE CONFIGGERAL ADD ATIVAIMPRDESCONDENSADA CHAR(1) DEFAULT '0';
ALTER TABLE CONFIGGERAL ADD CLASSIFICACOESPREIMPRESSASNOTA VARCHAR(500);
