-- The official tax-situation codes with their descriptions: the CST of ICMS
-- (Convênio s/nº de 1970, Table B, with the monophasic fuel codes of Ajuste
-- SINIEF 01/2023), the CSOSN of the Simples Nacional (Ajuste SINIEF 03/2010)
-- and the CST of PIS and COFINS (Receita Federal's table of the EFD
-- Contribuições). The CST of IPI came with the table.
-- A code a database has already keeps its row as it is. (The literals of a
-- union share the widest length: descriptions are trimmed before stored.)

-- The official descriptions are longer than the first registers allowed.
ALTER TABLE FATSITTRIBUTARIA ALTER COLUMN Descricao TYPE VARCHAR(100);
ALTER TABLE SITTRIBPIS ALTER COLUMN Descricao TYPE VARCHAR(200);
ALTER TABLE SITTRIBCOFINS ALTER COLUMN Descricao TYPE VARCHAR(200);

-- CST of ICMS. The key carries the goods' origin in front of the two digits of
-- the situation; the tax engine puts the product's own origin there, so the
-- codes are kept with origin 0. The flags tell the engine what to compute:
-- ICMS and IPI where the operation is taxed, ICMS as "other" values where it
-- was charged before or is of another kind, ICMS deferred for code 51.
MERGE INTO FATSITTRIBUTARIA S
USING (
            SELECT '000' AS CODIGO, 'Tributada integralmente' AS DESCRICAO,
                   '1' AS CALCICMS, '1' AS CALCIPI, '0' AS OUTROSICMS, '0' AS ICMSSTRET, '0' AS DIFERIDO FROM RDB$DATABASE
  UNION ALL SELECT '002', 'Tributação monofásica própria sobre combustíveis', '0', '0', '1', '0', '0' FROM RDB$DATABASE
  UNION ALL SELECT '010', 'Tributada e com cobrança do ICMS por substituição tributária', '1', '1', '0', '0', '0' FROM RDB$DATABASE
  UNION ALL SELECT '015', 'Tributação monofásica própria e com responsabilidade pela retenção sobre combustíveis',
                   '0', '0', '1', '0', '0' FROM RDB$DATABASE
  UNION ALL SELECT '020', 'Com redução de base de cálculo', '1', '1', '0', '0', '0' FROM RDB$DATABASE
  UNION ALL SELECT '030', 'Isenta ou não tributada e com cobrança do ICMS por substituição tributária',
                   '0', '0', '0', '0', '0' FROM RDB$DATABASE
  UNION ALL SELECT '040', 'Isenta', '0', '0', '0', '0', '0' FROM RDB$DATABASE
  UNION ALL SELECT '041', 'Não tributada', '0', '0', '0', '0', '0' FROM RDB$DATABASE
  UNION ALL SELECT '050', 'Suspensão', '0', '0', '0', '0', '0' FROM RDB$DATABASE
  UNION ALL SELECT '051', 'Diferimento', '1', '1', '0', '0', '1' FROM RDB$DATABASE
  UNION ALL SELECT '053', 'Tributação monofásica sobre combustíveis com recolhimento diferido',
                   '0', '0', '1', '0', '0' FROM RDB$DATABASE
  UNION ALL SELECT '060', 'ICMS cobrado anteriormente por substituição tributária', '0', '0', '1', '1', '0' FROM RDB$DATABASE
  UNION ALL SELECT '061', 'Tributação monofásica sobre combustíveis cobrada anteriormente', '0', '0', '1', '0', '0' FROM RDB$DATABASE
  UNION ALL SELECT '070', 'Com redução de base de cálculo e cobrança do ICMS por substituição tributária',
                   '1', '1', '0', '0', '0' FROM RDB$DATABASE
  UNION ALL SELECT '090', 'Outras', '0', '0', '1', '0', '0' FROM RDB$DATABASE
) N ON S.PK_SitTributaria = N.CODIGO
WHEN NOT MATCHED THEN
  INSERT (PK_SitTributaria, Descricao, CalcIcms, CalcIpi, CalcIss, OutrosIcms, OutrosIpi, IcmsStRet, IcmsDiferido, MotivoDesIcms)
  VALUES (N.CODIGO, TRIM(N.DESCRICAO), N.CALCICMS, N.CALCIPI, '0', N.OUTROSICMS, '0', N.ICMSSTRET, N.DIFERIDO, 0);

-- CSOSN: the situation of an operation of a company of the Simples Nacional.
MERGE INTO CSOSN C
USING (
            SELECT 101 AS CODIGO, 'Tributada pelo Simples Nacional com permissão de crédito' AS DESCRICAO FROM RDB$DATABASE
  UNION ALL SELECT 102, 'Tributada pelo Simples Nacional sem permissão de crédito' FROM RDB$DATABASE
  UNION ALL SELECT 103, 'Isenção do ICMS no Simples Nacional para faixa de receita bruta' FROM RDB$DATABASE
  UNION ALL SELECT 201, 'Tributada pelo Simples Nacional com permissão de crédito e com cobrança do ICMS por substituição tributária' FROM RDB$DATABASE
  UNION ALL SELECT 202, 'Tributada pelo Simples Nacional sem permissão de crédito e com cobrança do ICMS por substituição tributária' FROM RDB$DATABASE
  UNION ALL SELECT 203, 'Isenção do ICMS no Simples Nacional para faixa de receita bruta e com cobrança do ICMS por substituição tributária' FROM RDB$DATABASE
  UNION ALL SELECT 300, 'Imune' FROM RDB$DATABASE
  UNION ALL SELECT 400, 'Não tributada pelo Simples Nacional' FROM RDB$DATABASE
  UNION ALL SELECT 500, 'ICMS cobrado anteriormente por substituição tributária (substituído) ou por antecipação' FROM RDB$DATABASE
  UNION ALL SELECT 900, 'Outros' FROM RDB$DATABASE
) N ON C.PK_CSOSN = N.CODIGO
WHEN NOT MATCHED THEN INSERT (PK_CSOSN, Descricao) VALUES (N.CODIGO, TRIM(N.DESCRICAO));

-- CST of PIS and of COFINS: one table of codes for both contributions.
MERGE INTO SITTRIBPIS P
USING (
            SELECT '01' AS CODIGO, 'Operação Tributável com Alíquota Básica' AS DESCRICAO FROM RDB$DATABASE
  UNION ALL SELECT '02', 'Operação Tributável com Alíquota Diferenciada' FROM RDB$DATABASE
  UNION ALL SELECT '03', 'Operação Tributável com Alíquota por Unidade de Medida de Produto' FROM RDB$DATABASE
  UNION ALL SELECT '04', 'Operação Tributável Monofásica - Revenda a Alíquota Zero' FROM RDB$DATABASE
  UNION ALL SELECT '05', 'Operação Tributável por Substituição Tributária' FROM RDB$DATABASE
  UNION ALL SELECT '06', 'Operação Tributável a Alíquota Zero' FROM RDB$DATABASE
  UNION ALL SELECT '07', 'Operação Isenta da Contribuição' FROM RDB$DATABASE
  UNION ALL SELECT '08', 'Operação sem Incidência da Contribuição' FROM RDB$DATABASE
  UNION ALL SELECT '09', 'Operação com Suspensão da Contribuição' FROM RDB$DATABASE
  UNION ALL SELECT '49', 'Outras Operações de Saída' FROM RDB$DATABASE
  UNION ALL SELECT '50', 'Operação com Direito a Crédito - Vinculada Exclusivamente a Receita Tributada no Mercado Interno' FROM RDB$DATABASE
  UNION ALL SELECT '51', 'Operação com Direito a Crédito - Vinculada Exclusivamente a Receita Não Tributada no Mercado Interno' FROM RDB$DATABASE
  UNION ALL SELECT '52', 'Operação com Direito a Crédito - Vinculada Exclusivamente a Receita de Exportação' FROM RDB$DATABASE
  UNION ALL SELECT '53', 'Operação com Direito a Crédito - Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno' FROM RDB$DATABASE
  UNION ALL SELECT '54', 'Operação com Direito a Crédito - Vinculada a Receitas Tributadas no Mercado Interno e de Exportação' FROM RDB$DATABASE
  UNION ALL SELECT '55', 'Operação com Direito a Crédito - Vinculada a Receitas Não-Tributadas no Mercado Interno e de Exportação' FROM RDB$DATABASE
  UNION ALL SELECT '56', 'Operação com Direito a Crédito - Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno, e de Exportação' FROM RDB$DATABASE
  UNION ALL SELECT '60', 'Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita Tributada no Mercado Interno' FROM RDB$DATABASE
  UNION ALL SELECT '61', 'Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita Não-Tributada no Mercado Interno' FROM RDB$DATABASE
  UNION ALL SELECT '62', 'Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita de Exportação' FROM RDB$DATABASE
  UNION ALL SELECT '63', 'Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno' FROM RDB$DATABASE
  UNION ALL SELECT '64', 'Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas no Mercado Interno e de Exportação' FROM RDB$DATABASE
  UNION ALL SELECT '65', 'Crédito Presumido - Operação de Aquisição Vinculada a Receitas Não-Tributadas no Mercado Interno e de Exportação' FROM RDB$DATABASE
  UNION ALL SELECT '66', 'Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno, e de Exportação' FROM RDB$DATABASE
  UNION ALL SELECT '67', 'Crédito Presumido - Outras Operações' FROM RDB$DATABASE
  UNION ALL SELECT '70', 'Operação de Aquisição sem Direito a Crédito' FROM RDB$DATABASE
  UNION ALL SELECT '71', 'Operação de Aquisição com Isenção' FROM RDB$DATABASE
  UNION ALL SELECT '72', 'Operação de Aquisição com Suspensão' FROM RDB$DATABASE
  UNION ALL SELECT '73', 'Operação de Aquisição a Alíquota Zero' FROM RDB$DATABASE
  UNION ALL SELECT '74', 'Operação de Aquisição sem Incidência da Contribuição' FROM RDB$DATABASE
  UNION ALL SELECT '75', 'Operação de Aquisição por Substituição Tributária' FROM RDB$DATABASE
  UNION ALL SELECT '98', 'Outras Operações de Entrada' FROM RDB$DATABASE
  UNION ALL SELECT '99', 'Outras Operações' FROM RDB$DATABASE
) N ON P.PK_SITTRIBPIS = N.CODIGO
WHEN NOT MATCHED THEN INSERT (PK_SITTRIBPIS, Descricao) VALUES (N.CODIGO, TRIM(N.DESCRICAO));

MERGE INTO SITTRIBCOFINS C
USING (SELECT PK_SITTRIBPIS AS CODIGO, Descricao AS DESCRICAO FROM SITTRIBPIS
       WHERE PK_SITTRIBPIS IN ('01', '02', '03', '04', '05', '06', '07', '08', '09', '49', '50', '51', '52', '53', '54',
                               '55', '56', '60', '61', '62', '63', '64', '65', '66', '67', '70', '71', '72', '73', '74',
                               '75', '98', '99')) N
ON C.PK_SITTRIBCOFINS = N.CODIGO
WHEN NOT MATCHED THEN INSERT (PK_SITTRIBCOFINS, Descricao) VALUES (N.CODIGO, N.DESCRICAO);
