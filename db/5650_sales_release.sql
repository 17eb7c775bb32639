-- The batch release of sales orders: whether an order released without
-- salesmen's commission asks first.

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS(SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'CONFIGGERAL'
                 AND RDB$FIELD_NAME = 'ALERTACOMISSAOPEDIDOVENDA')) THEN
    EXECUTE STATEMENT 'ALTER TABLE CONFIGGERAL ADD AlertaComissaoPedidoVenda CHAR(1) DEFAULT ''0''';
END^

SET TERM ; ^
