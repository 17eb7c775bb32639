-- The lists the fiscal registers choose from: the fiscal formulas (with the
-- flags the formula lists filter on) and the fiscal classifications.
CREATE OR ALTER VIEW VIEWFATMACRO (PK_MACRO, DESCRICAO, DESCRED, SAIDA, ENTRADA, DEVOLUCAO, TRANSFFILIAL, MACROATIVA) AS
  SELECT M.PK_Macro, M.Descricao, M.DescRed, M.Saida, M.Entrada, M.Devolucao, M.TransfFilial, M.MacroAtiva
  FROM FATMACRO M;

CREATE OR ALTER VIEW VIEWFATCLASFISCAL (PK_CLASFISCAL, DESCRICAO, CLASSIFICACAO, CODIGOREDUZIDO, CEST) AS
  SELECT C.PK_ClasFiscal, C.Descricao, C.Classificacao, C.CodigoReduzido, C.Cest
  FROM FATCLASFISCAL C;
