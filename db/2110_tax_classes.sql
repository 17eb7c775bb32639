-- The revenue ranges of the Simples regime, one row per table version: the
-- small-company table has ten ranges, the micro-company table three. The
-- code is typed by the fiscal department; the validity tells the versions
-- apart. The physical operation per company and formula is made by the note
-- queries' script, which comes first.
CREATE TABLE ALLTABSIMPLESPP (
  PK_TabSimplesPP INTEGER NOT NULL,
  Validade DATE,
  VlrFaixa1 NUMERIC(18,2), VlrFaixa2 NUMERIC(18,2), VlrFaixa3 NUMERIC(18,2), VlrFaixa4 NUMERIC(18,2),
  VlrFaixa5 NUMERIC(18,2), VlrFaixa6 NUMERIC(18,2), VlrFaixa7 NUMERIC(18,2), VlrFaixa8 NUMERIC(18,2),
  VlrFaixa9 NUMERIC(18,2), VlrFaixa10 NUMERIC(18,2),
  PercFx1 NUMERIC(15,4), PercFx2 NUMERIC(15,4), PercFx3 NUMERIC(15,4), PercFx4 NUMERIC(15,4),
  PercFx5 NUMERIC(15,4), PercFx6 NUMERIC(15,4), PercFx7 NUMERIC(15,4), PercFx8 NUMERIC(15,4),
  PercFx9 NUMERIC(15,4), PercFx10 NUMERIC(15,4),
  CONSTRAINT PK_ALLTABSIMPLESPP PRIMARY KEY (PK_TabSimplesPP)
);

CREATE TABLE ALLTABSIMPLESME (
  PK_TabSimplesMe INTEGER NOT NULL,
  Validade DATE,
  VlrFaixa1 NUMERIC(18,2), VlrFaixa2 NUMERIC(18,2), VlrFaixa3 NUMERIC(18,2),
  PercFx1 NUMERIC(15,4), PercFx2 NUMERIC(15,4), PercFx3 NUMERIC(15,4),
  CONSTRAINT PK_ALLTABSIMPLESME PRIMARY KEY (PK_TabSimplesMe)
);
