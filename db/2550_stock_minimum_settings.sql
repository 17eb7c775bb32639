-- The minimum-stock alert reads its minimum per stock place when this is "1",
-- otherwise the product's own minimum.
ALTER TABLE CONFIGGERAL ADD UTILIZARPORLOCALESTOQUE CHAR(1) DEFAULT '0';
