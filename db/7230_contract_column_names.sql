-- Two columns made before the contract items had their own names take them:
-- the item of a charge row and the billing period of an item.
ALTER TABLE CONTRATOITEMCOBRANCA ALTER COLUMN FK_CONTRATOITEM TO FK_ITEMCOBRANCA;
ALTER TABLE CONTRATOITEM ALTER COLUMN FK_CONTRATOPERIODOCOBRANCA TO FK_PERIODOCOBRANCA;
