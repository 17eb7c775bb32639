-- Starter configuration: the commercial preferences name the shipped
-- purchase operation ("Compra para Comercialização", 9003) as the operation
-- of incoming notes, which the purchase order made from a quotation or a
-- request takes as its "Finalidade do Pedido" and the incoming note as its
-- operation. A preference that already names one keeps it; the
-- administrator may change it under the commercial preferences.
UPDATE FATPREFERENCIA
SET FK_OPERNOTAENTRADA = 9003
WHERE COALESCE(FK_OPERNOTAENTRADA, 0) = 0
  AND EXISTS (SELECT 1 FROM FATOPERNOTA WHERE PK_OPERNOTA = 9003 AND SENTIDO = 'E' AND COMPRA = '1');
