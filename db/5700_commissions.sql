-- Salesman commissions of orders and notes: the forecasts a billed note
-- leaves for its salesmen (one row per instalment) and their links to the note.

-- Forecasts and credits of commission. Prevista "1" while the money it
-- depends on has not come in; the settlement of the title (or of the note's
-- order) turns it to "0".
CREATE TABLE FATCOMISSAO (
  PK_Comissao INTEGER NOT NULL,
  FK_Empresas INTEGER,
  FK_Vendedor INTEGER,
  FK_Usuarios INTEGER,
  DataEmissao DATE,
  ValorCredito NUMERIC(15,2),
  Prevista CHAR(1) DEFAULT '1',
  DataPrevista DATE,
  Parcela INTEGER,
  Status CHAR(1),
  DataStatus DATE,
  Documento VARCHAR(20),
  TipoComissao CHAR(1),
  BaixaTipo CHAR(1),
  Fk_Pedido INTEGER,
  FK_TituloPedido INTEGER,
  CONSTRAINT PK_FATCOMISSAO PRIMARY KEY (PK_Comissao)
);
CREATE INDEX IX_FATCOMISSAO_VENDEDOR ON FATCOMISSAO (FK_Vendedor);
CREATE INDEX IX_FATCOMISSAO_PEDIDO ON FATCOMISSAO (Fk_Pedido);
CREATE INDEX IX_FATCOMISSAO_TITULO ON FATCOMISSAO (FK_TituloPedido);
CREATE SEQUENCE FATCOMISSAO;

-- The note whose billing wrote each forecast; a forecast is deleted with its
-- links when the note is billed again.
CREATE TABLE PEDIDONOTACOMISSAOLINK (
  pk_pedidonotacomissaolink INTEGER NOT NULL,
  fk_comissao INTEGER NOT NULL,
  fk_pedidonota INTEGER NOT NULL,
  CONSTRAINT PK_PEDIDONOTACOMISSAOLINK PRIMARY KEY (pk_pedidonotacomissaolink),
  CONSTRAINT FK_PEDIDONOTACOMISSAOLINK_COM FOREIGN KEY (fk_comissao)
    REFERENCES FATCOMISSAO (PK_Comissao) ON DELETE CASCADE
);
CREATE INDEX IX_PEDIDONOTACOMISSAOLINK_NOTA ON PEDIDONOTACOMISSAOLINK (fk_pedidonota);
CREATE SEQUENCE PEDIDONOTACOMISSAOLINK;
