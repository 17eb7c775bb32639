-- How the ISS of a service item is due, as the NF-e codes it: 1 due,
-- 2 not levied, 3 exempt, 4 export, 5 immune, 6 suspended by a court,
-- 7 suspended by an administrative process.
ALTER TABLE ITEMPEDIDONOTA ADD EXIGIBILIDADEISS CHAR(1) DEFAULT '1'
  CHECK (EXIGIBILIDADEISS IS NULL OR EXIGIBILIDADEISS IN ('1', '2', '3', '4', '5', '6', '7'));
