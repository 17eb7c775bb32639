-- Indexes no statement reads, each a page written at every posting's commit:
-- - the cost history by product, company and date: every search by company
--   and product (with or without the valuation table) is served as well by
--   IX_FATPRECOMEDIO_ULTIMO, whose first two columns they are;
-- - movements by note and by inventory line: a note reaches its movements
--   through ITEMNOTAMOVESTOQUELINK, and nothing looks movements up by their
--   inventory line.
DROP INDEX IX_FATPRECOMEDIO_PRODUTO;
DROP INDEX IX_FATMOVESTOQUE_NOTAFISCAL;
DROP INDEX IX_FATMOVESTOQUE_INVENTARIO;
