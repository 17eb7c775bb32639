-- Starter configuration: the registers a first sale or purchase asks for,
-- as base rows the administrator may change or deactivate: the payment
-- conditions "À vista" and "30/60 dias", the first company's main stock
-- place with an entry and an exit physical operation on it, the NF-e series
-- 1 (model 55) with its counter in the first company, and the financial
-- appropriations of sales, purchases and their returns.
-- The starter rows take keys from 9001 on, a block of their own, so that
-- the keys the registers generate (from 1) never meet them; a database that
-- already has a row of the same description receives nothing of it.

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  -- Paid on the day of the document: one instalment of 100 % at 0 days.
  IF (NOT EXISTS (SELECT 1 FROM FATCONDPAGTO WHERE PK_CONDPAGTO = 9001
                  OR UPPER(TRIM(DESCRICAO)) = UPPER('À vista'))) THEN
  BEGIN
    INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO, DIASDIRETOS, PRORROGARANTECIPAR, JUROS, FRACIONADA)
      VALUES (9001, 'À vista', '1', '0', 0, '0');
    INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS, PERCENTUAL) VALUES (9001, 9001, 0, 100);
  END
  -- Two instalments, at 30 and 60 days, half each; due dates on a day
  -- without business move to the next business day.
  IF (NOT EXISTS (SELECT 1 FROM FATCONDPAGTO WHERE PK_CONDPAGTO = 9002
                  OR UPPER(TRIM(DESCRICAO)) = UPPER('30/60 dias'))) THEN
  BEGIN
    INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO, DIASDIRETOS, PRORROGARANTECIPAR, JUROS, FRACIONADA)
      VALUES (9002, '30/60 dias', '0', '0', 0, '0');
    INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS, PERCENTUAL) VALUES (9002, 9002, 30, 50);
    INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS, PERCENTUAL) VALUES (9003, 9002, 60, 50);
  END
  -- The first company's main stock place, counted in its physical balance.
  IF (EXISTS (SELECT 1 FROM ALLEMPRESAS WHERE PK_EMPRESAS = 1)
      AND NOT EXISTS (SELECT 1 FROM FATLOCALESTOQUE WHERE PK_LOCALESTOQUE = 9001
                      OR (FK_EMPRESAS = 1 AND UPPER(TRIM(DESCRICAO)) = UPPER('Estoque Principal')))) THEN
    INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS, COMPOESALDOFISICO, VISUALIZANAINFPRODUTO,
                                 ENVIAMSGESTQMINIMO, POSSEPRODUTO, ATIVO)
      VALUES (9001, 'Estoque Principal', 1, '1', '1', '1', '0', '1');

  -- Physical operations: goods in and goods out of the main place, written
  -- off normally ("N").
  IF (EXISTS (SELECT 1 FROM FATLOCALESTOQUE WHERE PK_LOCALESTOQUE = 9001)
      AND NOT EXISTS (SELECT 1 FROM FATOPERFISICA WHERE PK_OPERFISICA IN (9001, 9002))) THEN
  BEGIN
    INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS, ATIVO)
      VALUES (9001, 'Entrada em Estoque', 1, '1');
    INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, TIPOBAIXA)
      VALUES (9001, 9001, 9001, 'E', 'N');
    INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS, ATIVO)
      VALUES (9002, 'Saída de Estoque', 1, '1');
    INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, TIPOBAIXA)
      VALUES (9002, 9002, 9001, 'S', 'N');
  END

  -- The NF-e series 1 (model 55), numbered from 1 in the first company. Its
  -- code "NFE" is what the registers show; the note prints its series "1".
  IF (NOT EXISTS (SELECT 1 FROM FATSERIENOTA WHERE PK_SERIENOTA = 'NFE')) THEN
  BEGIN
    INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, ATIVO, MODELODOCTO, ESPECIE, SERIE, MOVERSERIEPARALIBERACAOFISCAL)
      VALUES ('NFE', 'NF-e Série 1', '1', '55', 'NFE', '1', '0');
    IF (EXISTS (SELECT 1 FROM ALLEMPRESAS WHERE PK_EMPRESAS = 1)) THEN
      INSERT INTO FATSERIENOTAEMPRESA (PK_SERIENOTAEMPRESA, FK_EMPRESA, FK_SERIENOTA, PROXIMANOTA)
        VALUES (9101, 1, 'NFE', 1);
  END

  -- Appropriations: "C" credits (revenues), "D" debits (expenses).
  IF (NOT EXISTS (SELECT 1 FROM FINAPROPFINAN WHERE PK_APROPFINAN BETWEEN 9001 AND 9004)) THEN
  BEGIN
    INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO, ATIVO, OPERACIONAL)
      VALUES (9001, 'VENDAS', 'Receita de Vendas', 'C', '1', '1');
    INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO, ATIVO, OPERACIONAL)
      VALUES (9002, 'COMPRAS', 'Compra de Mercadorias', 'D', '1', '1');
    INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO, ATIVO, OPERACIONAL)
      VALUES (9003, 'DEVVENDAS', 'Devolução de Vendas', 'D', '1', '1');
    INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO, ATIVO, OPERACIONAL)
      VALUES (9004, 'DEVCOMPRAS', 'Devolução de Compras', 'C', '1', '1');
  END
END^

SET TERM ; ^
