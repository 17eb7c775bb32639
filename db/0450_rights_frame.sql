-- The schedule of a cell's process activities, edited beside its rights in
-- the activity rights frame of the cells editor.
ALTER TABLE WFCELULAATIVIDADE ADD Periodicidade CHAR(1);
ALTER TABLE WFCELULAATIVIDADE ADD Dia VARCHAR(2);
ALTER TABLE WFCELULAATIVIDADE ADD Mes VARCHAR(2);
ALTER TABLE WFCELULAATIVIDADE ADD Hora VARCHAR(5);
ALTER TABLE WFCELULAATIVIDADE ADD Status CHAR(1);
