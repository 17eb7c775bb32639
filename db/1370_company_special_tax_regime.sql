-- The company's special tax regime for its services, as the NF-e's service
-- totals code it: 1 municipal micro-company, 2 estimate, 3 professional
-- society, 4 cooperative, 5 individual micro-entrepreneur (MEI), 6 micro or
-- small company of the Simples Nacional. Empty when the company has none.
ALTER TABLE ALLEMPRESAS ADD REGIMEESPECIALTRIB CHAR(1)
  CHECK (REGIMEESPECIALTRIB IS NULL OR REGIMEESPECIALTRIB IN (' ', '1', '2', '3', '4', '5', '6'));
