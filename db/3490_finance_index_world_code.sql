-- The international code of a currency index ("USD", "EUR"; "BRL" for the
-- local currency): the update computes its value from the exchange rates.
ALTER TABLE ALLINDICE ADD SIGLAMUNDIAL VARCHAR(3);
