-- Starter configuration: the note operations of the common cases with the
-- fiscal formulas each offers, as base rows the administrator may change or
-- deactivate. Every operation uses its own default automation, so an item
-- gets its formula from the operation and the other party's person type,
-- whatever automation its product has (or none): the legal-person formula
-- for a company, the natural-person one for a consumer. The route chooses
-- the CFOP of the formula (inside the state, to another state, abroad) and
-- the ICMS class "Tributada integralmente" the rate of the destination.
--
-- CFOP: the national table (Convênio s/nº de 15/12/1970, annex). ICMS CST:
-- Table B of that agreement; CSOSN 102 (Ajuste SINIEF 03/2010) for the
-- companies of the Simples Nacional, whose ICMS the tax engine leaves out.
-- PIS and COFINS: the cumulative regime of the "lucro presumido" (Lei
-- 9.718/1998: PIS 0,65 %, COFINS 3 %, CST 01 on sales; CST 70, no credit, on
-- purchases; CST 49/99 on returns); a company under the "lucro real"
-- (Leis 10.637/2002 and 10.833/2003: 1,65 % and 7,6 %, with credits) changes
-- the rates and CSTs of its formulas. The Simples Nacional formulas carry
-- CST 99 and no rate (the taxes are paid in the DAS).
-- Consumer sales to another state compute the interstate sharing of ICMS
-- (Emenda Constitucional 87/2015, Convênio ICMS 236/2021); the Simples
-- Nacional ones do not.
-- The starter rows take keys from 9001 on, a block of their own, so that
-- the keys the registers generate (from 1) never meet them; the formulas
-- keep the codes a user types. A database that already has any of them
-- receives nothing.

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (EXISTS (SELECT 1 FROM FATOPERNOTA WHERE PK_OPERNOTA BETWEEN 9001 AND 9005)
      OR EXISTS (SELECT 1 FROM FATMACRO WHERE PK_MACRO IN ('VENDACONT', 'VENDACF', 'VENDASN', 'VENDASNCF', 'COMPRAMERC',
                                                         'DEVVENDA', 'DEVCOMPRA'))
      OR NOT EXISTS (SELECT 1 FROM FATCLASSEICMS WHERE PK_CLASSEICMS = 9001)) THEN
    EXIT;

  -- The formulas. Sales and purchases move stock through the main place's
  -- physical operations and generate titles under their appropriations.
  INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, DESCRED, FK_APROPFINAN, ENTRADA, SAIDA, MACROATIVA, DEVOLUCAO,
                        MOVIMENTAESTOQUE, FK_CLASSEICMS, FK_CFOPEST, FK_CFOPFORA, FK_CFOPEXT, FK_OPERFISICA,
                        GERAFINANCEIRO, FK_SITTRIBUTARIA, CALCULAIMPOSTO, FK_SITTRIBPIS, FK_SITTRIBCOFINS, PIS, COFINS,
                        FK_CSOSN, TOTALIZADOR, GERAPARTILHAICMS, FK_MACRODEVOLUCAO)
    VALUES ('VENDACONT', 'Venda de mercadoria a contribuinte', 'Venda', 9001, '0', '1', '1', '0',
            '1', 9001, '5102', '6102', '7102', 9002,
            '1', '000', '1', '01', '01', 0.65, 3,
            NULL, '1', '0', 'DEVVENDA');
  INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, DESCRED, FK_APROPFINAN, ENTRADA, SAIDA, MACROATIVA, DEVOLUCAO,
                        MOVIMENTAESTOQUE, FK_CLASSEICMS, FK_CFOPEST, FK_CFOPFORA, FK_CFOPEXT, FK_OPERFISICA,
                        GERAFINANCEIRO, FK_SITTRIBUTARIA, CALCULAIMPOSTO, FK_SITTRIBPIS, FK_SITTRIBCOFINS, PIS, COFINS,
                        FK_CSOSN, TOTALIZADOR, GERAPARTILHAICMS, FK_MACRODEVOLUCAO)
    VALUES ('VENDACF', 'Venda de mercadoria a consumidor final', 'Venda consumidor', 9001, '0', '1', '1', '0',
            '1', 9001, '5102', '6108', '7102', 9002,
            '1', '000', '1', '01', '01', 0.65, 3,
            NULL, '1', '1', 'DEVVENDA');
  INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, DESCRED, FK_APROPFINAN, ENTRADA, SAIDA, MACROATIVA, DEVOLUCAO,
                        MOVIMENTAESTOQUE, FK_CLASSEICMS, FK_CFOPEST, FK_CFOPFORA, FK_CFOPEXT, FK_OPERFISICA,
                        GERAFINANCEIRO, FK_SITTRIBUTARIA, CALCULAIMPOSTO, FK_SITTRIBPIS, FK_SITTRIBCOFINS, PIS, COFINS,
                        FK_CSOSN, TOTALIZADOR, GERAPARTILHAICMS, FK_MACRODEVOLUCAO)
    VALUES ('VENDASN', 'Venda de mercadoria a contribuinte - Simples Nacional', 'Venda SN', 9001, '0', '1', '1', '0',
            '1', 9001, '5102', '6102', '7102', 9002,
            '1', '000', '1', '99', '99', 0, 0,
            102, '1', '0', 'DEVVENDA');
  INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, DESCRED, FK_APROPFINAN, ENTRADA, SAIDA, MACROATIVA, DEVOLUCAO,
                        MOVIMENTAESTOQUE, FK_CLASSEICMS, FK_CFOPEST, FK_CFOPFORA, FK_CFOPEXT, FK_OPERFISICA,
                        GERAFINANCEIRO, FK_SITTRIBUTARIA, CALCULAIMPOSTO, FK_SITTRIBPIS, FK_SITTRIBCOFINS, PIS, COFINS,
                        FK_CSOSN, TOTALIZADOR, GERAPARTILHAICMS, FK_MACRODEVOLUCAO)
    VALUES ('VENDASNCF', 'Venda de mercadoria a consumidor final - Simples Nacional', 'Venda SN consumidor', 9001,
            '0', '1', '1', '0',
            '1', 9001, '5102', '6108', '7102', 9002,
            '1', '000', '1', '99', '99', 0, 0,
            102, '1', '0', 'DEVVENDA');
  INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, DESCRED, FK_APROPFINAN, ENTRADA, SAIDA, MACROATIVA, DEVOLUCAO,
                        MOVIMENTAESTOQUE, FK_CLASSEICMS, FK_CFOPEST, FK_CFOPFORA, FK_CFOPEXT, FK_OPERFISICA,
                        GERAFINANCEIRO, FK_SITTRIBUTARIA, CALCULAIMPOSTO, FK_SITTRIBPIS, FK_SITTRIBCOFINS, PIS, COFINS,
                        FK_CSOSN, TOTALIZADOR, GERAPARTILHAICMS, FK_MACRODEVOLUCAO)
    VALUES ('COMPRAMERC', 'Compra para comercialização', 'Compra', 9002, '1', '0', '1', '0',
            '1', 9001, '1102', '2102', '3102', 9001,
            '1', '000', '1', '70', '70', 0, 0,
            NULL, '1', '0', 'DEVCOMPRA');
  INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, DESCRED, FK_APROPFINAN, ENTRADA, SAIDA, MACROATIVA, DEVOLUCAO,
                        MOVIMENTAESTOQUE, FK_CLASSEICMS, FK_CFOPEST, FK_CFOPFORA, FK_CFOPEXT, FK_OPERFISICA,
                        GERAFINANCEIRO, FK_SITTRIBUTARIA, CALCULAIMPOSTO, FK_SITTRIBPIS, FK_SITTRIBCOFINS, PIS, COFINS,
                        FK_CSOSN, TOTALIZADOR, GERAPARTILHAICMS, FK_MACRODEVOLUCAO)
    VALUES ('DEVVENDA', 'Devolução de venda de mercadoria', 'Devolução venda', 9003, '1', '0', '1', '1',
            '1', 9001, '1202', '2202', '3202', 9001,
            '0', '000', '1', '99', '99', 0, 0,
            NULL, '1', '0', NULL);
  INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, DESCRED, FK_APROPFINAN, ENTRADA, SAIDA, MACROATIVA, DEVOLUCAO,
                        MOVIMENTAESTOQUE, FK_CLASSEICMS, FK_CFOPEST, FK_CFOPFORA, FK_CFOPEXT, FK_OPERFISICA,
                        GERAFINANCEIRO, FK_SITTRIBUTARIA, CALCULAIMPOSTO, FK_SITTRIBPIS, FK_SITTRIBCOFINS, PIS, COFINS,
                        FK_CSOSN, TOTALIZADOR, GERAPARTILHAICMS, FK_MACRODEVOLUCAO)
    VALUES ('DEVCOMPRA', 'Devolução de compra para comercialização', 'Devolução compra', 9004, '0', '1', '1', '1',
            '1', 9001, '5202', '6202', '7202', 9002,
            '0', '000', '1', '49', '49', 0, 0,
            NULL, '1', '0', NULL);

  -- The operations: "S" exits, "E" entries.
  INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SENTIDO, GERAFINANCEIRO, VENDA, COMPRA, DEVOLUCAO, AUTOFISCALPADRAO)
    VALUES (9001, 'Venda de Mercadoria', 'S', '1', '1', '0', '0', '1');
  INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SENTIDO, GERAFINANCEIRO, VENDA, COMPRA, DEVOLUCAO, AUTOFISCALPADRAO)
    VALUES (9002, 'Venda de Mercadoria - Simples Nacional', 'S', '1', '1', '0', '0', '1');
  INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SENTIDO, GERAFINANCEIRO, VENDA, COMPRA, DEVOLUCAO, AUTOFISCALPADRAO)
    VALUES (9003, 'Compra para Comercialização', 'E', '1', '0', '1', '0', '1');
  INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SENTIDO, GERAFINANCEIRO, VENDA, COMPRA, DEVOLUCAO, AUTOFISCALPADRAO)
    VALUES (9004, 'Devolução de Venda', 'E', '0', '0', '0', '1', '1');
  INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SENTIDO, GERAFINANCEIRO, VENDA, COMPRA, DEVOLUCAO, AUTOFISCALPADRAO)
    VALUES (9005, 'Devolução de Compra', 'S', '0', '0', '0', '1', '1');

  -- Their default automation: the formula of a legal person and that of a
  -- natural person.
  INSERT INTO AUTOFISCALPADRAO (PK_AUTOFISCALPADRAO, FK_OPERNOTA, FK_MACROPJ, FK_MACROPF) VALUES (9001, 9001, 'VENDACONT', 'VENDACF');
  INSERT INTO AUTOFISCALPADRAO (PK_AUTOFISCALPADRAO, FK_OPERNOTA, FK_MACROPJ, FK_MACROPF) VALUES (9002, 9002, 'VENDASN', 'VENDASNCF');
  INSERT INTO AUTOFISCALPADRAO (PK_AUTOFISCALPADRAO, FK_OPERNOTA, FK_MACROPJ, FK_MACROPF) VALUES (9003, 9003, 'COMPRAMERC', 'COMPRAMERC');
  INSERT INTO AUTOFISCALPADRAO (PK_AUTOFISCALPADRAO, FK_OPERNOTA, FK_MACROPJ, FK_MACROPF) VALUES (9004, 9004, 'DEVVENDA', 'DEVVENDA');
  INSERT INTO AUTOFISCALPADRAO (PK_AUTOFISCALPADRAO, FK_OPERNOTA, FK_MACROPJ, FK_MACROPF) VALUES (9005, 9005, 'DEVCOMPRA', 'DEVCOMPRA');

  -- The complement the import of a supplier's NF-e and the documents the
  -- program creates for purchases take in the first company ("ENTRADA",
  -- link kind 3): the purchase operation and formula, entry into the main
  -- place, paid at sight unless the note brings its instalments, IPI spread
  -- over the instalments.
  IF (EXISTS (SELECT 1 FROM ALLEMPRESAS WHERE PK_EMPRESAS = 1)
      AND NOT EXISTS (SELECT 1 FROM PEDIDONOTACOMPLEMENTO WHERE PK_PEDIDONOTACOMPLEMENTO = 9001)) THEN
  BEGIN
    INSERT INTO PEDIDONOTACOMPLEMENTO (PK_PEDIDONOTACOMPLEMENTO, FK_CONDPAGTO, FK_OPERNOTAFINALIDADE, FK_MACRO,
                                       FK_OPERFISICA, DESDOBRAMENTOIPI, FK_MACROPESFISICA, ATIVO, DESCRICAO, PADRAO)
      VALUES (9001, 9001, 9003, 'COMPRAMERC', 9001, '1', 'COMPRAMERC', 1, 'Complemento da Nota - Compras', '1');
    INSERT INTO PEDIDONOTACOMPLEMENTOLINK (PK_PEDIDONOTACOMPLEMENTOLINK, FK_PEDIDONOTACOMPLEMENTO, IDLINK, TIPOLINK)
      VALUES (9001, 9001, 1, 3);
  END
END^

SET TERM ; ^
