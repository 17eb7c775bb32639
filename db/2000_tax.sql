-- The ISS rate a municipality charges for one service, preferred by the tax
-- calculation to the product's own rate and to the municipality's general one.
CREATE TABLE ALLMUNICIPIOPRODUTO (
  pk_municipioProduto INTEGER NOT NULL,
  fk_municipio INTEGER NOT NULL,
  fk_produto VARCHAR(30) NOT NULL,
  aliquotaIss NUMERIC(15,4) NOT NULL,
  CONSTRAINT PK_ALLMUNICIPIOPRODUTO PRIMARY KEY (pk_municipioProduto),
  CONSTRAINT UQ_ALLMUNICIPIOPRODUTO UNIQUE (fk_municipio, fk_produto),
  CONSTRAINT FK_ALLMUNICIPIOPRODUTO_MUN FOREIGN KEY (fk_municipio) REFERENCES ALLMUNICIPIO (Pk_Municipio),
  CONSTRAINT FK_ALLMUNICIPIOPRODUTO_PROD FOREIGN KEY (fk_produto) REFERENCES FATPRODUTO (PK_PRODUTO)
);

CREATE SEQUENCE ALLMUNICIPIOPRODUTO START WITH 1;
