-- Starter configuration: the index a new purchase order takes from the
-- commercial preferences. The column was made an integer, which can name no
-- index of the register (their codes are text, "R$" the shipped real), so
-- every order served from a quotation or a request was refused with
-- "Índice" blank and no field to fill. It takes the codes of ALLINDICE, and
-- preferences that name none start in reais, as the finance ones do.
ALTER TABLE FATPREFERENCIA ALTER FK_INDICE TYPE VARCHAR(11);

UPDATE FATPREFERENCIA SET FK_INDICE = 'R$'
WHERE COALESCE(TRIM(FK_INDICE), '') IN ('', '0')
  AND EXISTS (SELECT 1 FROM ALLINDICE WHERE PK_INDICE = 'R$');
