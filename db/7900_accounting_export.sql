-- The delivery remark of an order or note, which the accounting package's
-- service-note file carries.
ALTER TABLE PEDIDONOTA ADD OBSENTREGA VARCHAR(500);
