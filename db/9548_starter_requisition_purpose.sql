-- Starter configuration: a purpose a material requisition may name, "Uso
-- geral", so that a first requisition is saved without a register of its
-- own. The administrator may rename it or add others under "Finalidade para
-- Requisição de Material". Key 9001, like the other starter rows; a database
-- that already has a purpose of that description receives nothing.

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RMFINALIDADE WHERE PK_RMFINALIDADE = 9001
                  OR UPPER(TRIM(DESCRICAO)) = UPPER('Uso geral'))) THEN
    INSERT INTO RMFINALIDADE (PK_RMFINALIDADE, DESCRICAO, ATENDRMNADATARM) VALUES (9001, 'Uso geral', '0');
END^

SET TERM ; ^
