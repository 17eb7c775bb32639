-- A movement no longer keeps an entry in the index by product, place and
-- date: no statement reads movements by place and date under a product (the
-- balances live in FATSALDOPRODUTO), and a search by product starts from the
-- product's own foreign key index, whose column was this one's first. Each
-- index by product is a page written per product at every posting's commit.
DROP INDEX IX_FATMOVESTOQUE_PRODLOCAL;
