-- The default index of the finance preferences is the real: the titles they
-- fill in start in reais. Preferences that already name an index keep it.
UPDATE FINPREFERENCIA SET FK_INDICE = 'R$'
WHERE COALESCE(TRIM(FK_INDICE), '') = ''
  AND EXISTS (SELECT 1 FROM ALLINDICE WHERE PK_INDICE = 'R$');
