-- How an order or note item is treated fiscally: the ICMS classes with their
-- rate per destination state and their origin/destination exceptions, the
-- note operations with their conjugated operations and default automation,
-- the fiscal formulas (macros), the tax situations, the CFOPs with their
-- messages, the physical (stock) operations and the per-product automation
-- of formulas. Rates are percentages kept exact; flags hold "1" or "0".
-- One generator per table whose key the program generates, named after it;
-- formulas, tax situations and CFOPs have keys typed by the user.

CREATE TABLE FATCLASSEICMS (
  PK_ClasseIcms INTEGER NOT NULL,
  Descricao VARCHAR(60),
  ReducaoEntrada CHAR(1) DEFAULT '0',
  ReducaoSaida CHAR(1) DEFAULT '0',
  CONSTRAINT PK_FATCLASSEICMS PRIMARY KEY (PK_ClasseIcms)
);

CREATE TABLE FATCLASSEICMSALIQ (
  PK_ClasseIcmsAliq INTEGER NOT NULL,
  FK_ClasseIcms INTEGER NOT NULL,
  FK_UF VARCHAR(2),
  AliqIcms NUMERIC(15,4),
  Cst2Digito VARCHAR(2),
  AliqReducao NUMERIC(15,4),
  AliqDif NUMERIC(15,4),
  AliqInternaIcms NUMERIC(15,4),
  CONSTRAINT PK_FATCLASSEICMSALIQ PRIMARY KEY (PK_ClasseIcmsAliq),
  CONSTRAINT FK_FATCLASSEICMSALIQ_CLASSE FOREIGN KEY (FK_ClasseIcms) REFERENCES FATCLASSEICMS (PK_ClasseIcms)
);
CREATE INDEX IX_FATCLASSEICMSALIQ_CLASSE ON FATCLASSEICMSALIQ (FK_ClasseIcms, FK_UF);

CREATE TABLE FATCLASSEICMSORIGDEST (
  PK_ClasseIcmsOrigDest INTEGER NOT NULL,
  FK_ClasseIcms INTEGER NOT NULL,
  FK_UFOrigem VARCHAR(2),
  FK_UFDestino VARCHAR(2),
  AliqOrigem NUMERIC(15,4),
  AliqDestino NUMERIC(15,4),
  CST_SegDig VARCHAR(2),
  CST_PrimDig CHAR(1),
  AliqReducao NUMERIC(15,4),
  AliqDif NUMERIC(15,4),
  CONSTRAINT PK_FATCLASSEICMSORIGDEST PRIMARY KEY (PK_ClasseIcmsOrigDest),
  CONSTRAINT FK_FATCLASSEICMSORIGDEST_CLASSE FOREIGN KEY (FK_ClasseIcms) REFERENCES FATCLASSEICMS (PK_ClasseIcms)
);
CREATE INDEX IX_FATCLASSEICMSORIGDEST_CLASSE ON FATCLASSEICMSORIGDEST (FK_ClasseIcms, FK_UFOrigem);

CREATE TABLE FATOPERNOTA (
  PK_OperNota INTEGER NOT NULL,
  Descricao VARCHAR(60),
  Sentido CHAR(1),
  GeraFinanceiro CHAR(1) DEFAULT '0',
  Consignacao CHAR(1) DEFAULT '0',
  Devolucao CHAR(1) DEFAULT '0',
  Beneficiamento CHAR(1) DEFAULT '0',
  EntregaFutura CHAR(1) DEFAULT '0',
  ComplICMS CHAR(1) DEFAULT '0',
  ComplIPI CHAR(1) DEFAULT '0',
  ComplFrete CHAR(1) DEFAULT '0',
  ComplDespesa CHAR(1) DEFAULT '0',
  AnaliseCredito CHAR(1) DEFAULT '0',
  OperacaoBenef CHAR(1),
  Servico CHAR(1) DEFAULT '0',
  Compra CHAR(1) DEFAULT '0',
  Venda CHAR(1) DEFAULT '0',
  Demonstracao CHAR(1) DEFAULT '0',
  Transferencia CHAR(1) DEFAULT '0',
  ConhecimentoTransporte CHAR(1) DEFAULT '0',
  AutoFiscalPadrao CHAR(1) DEFAULT '0',
  NotaImportacao CHAR(1) DEFAULT '0',
  Fk_Processo INTEGER,
  NFeAjuste CHAR(1) DEFAULT '0',
  Fk_Empresa INTEGER,
  Exportacao CHAR(1) DEFAULT '0',
  SatCFe CHAR(1) DEFAULT '0',
  GeraWorkFlow CHAR(1) DEFAULT '0',
  CONSTRAINT PK_FATOPERNOTA PRIMARY KEY (PK_OperNota)
);

-- The conjugated operations an item of a document may take besides the document's own.
CREATE TABLE FATOPERNOTAADJ (
  PK_OperNotaAdj INTEGER NOT NULL,
  FK_OperNota INTEGER NOT NULL,
  FK_OperNotaAdj INTEGER,
  CONSTRAINT PK_FATOPERNOTAADJ PRIMARY KEY (PK_OperNotaAdj),
  CONSTRAINT FK_FATOPERNOTAADJ_OPERNOTA FOREIGN KEY (FK_OperNota) REFERENCES FATOPERNOTA (PK_OperNota),
  CONSTRAINT FK_FATOPERNOTAADJ_CONJUGADA FOREIGN KEY (FK_OperNotaAdj) REFERENCES FATOPERNOTA (PK_OperNota)
);
CREATE INDEX IX_FATOPERNOTAADJ_OPERNOTA ON FATOPERNOTAADJ (FK_OperNota);

-- Standard messages; their register adds the text lines.
CREATE TABLE FATMENSPADRAO (
  PK_MensPadrao INTEGER NOT NULL,
  Descricao VARCHAR(60),
  CONSTRAINT PK_FATMENSPADRAO PRIMARY KEY (PK_MensPadrao)
);

CREATE TABLE FATSITTRIBUTARIA (
  PK_SitTributaria VARCHAR(3) NOT NULL,
  Descricao VARCHAR(60),
  CalcIcms CHAR(1) DEFAULT '0',
  CalcIpi CHAR(1) DEFAULT '0',
  CalcIss CHAR(1) DEFAULT '0',
  OutrosIcms CHAR(1) DEFAULT '0',
  OutrosIpi CHAR(1) DEFAULT '0',
  IcmsStRet CHAR(1) DEFAULT '0',
  IcmsDiferido CHAR(1) DEFAULT '0',
  MotivoDesIcms INTEGER DEFAULT 0,
  CONSTRAINT PK_FATSITTRIBUTARIA PRIMARY KEY (PK_SitTributaria)
);

CREATE TABLE FATCFOP (
  PK_Cfop VARCHAR(6) NOT NULL,
  Descricao VARCHAR(60),
  DescricaoDetalhada BLOB SUB_TYPE TEXT,
  Servico CHAR(1) DEFAULT '0',
  AtualizaPrecoCompra CHAR(1) DEFAULT '0',
  AtualizaPrecoCusto CHAR(1) DEFAULT '0',
  CalcComissao CHAR(1) DEFAULT '0',
  OperCompraVenda CHAR(1) DEFAULT '0',
  AtualizaPrecoMedio CHAR(1) DEFAULT '0',
  AtualizaPrecoVendaSped CHAR(1) DEFAULT '0',
  CompoeFat CHAR(1) DEFAULT '1',
  AproveitaDBCR CHAR(1) DEFAULT '1',
  CONSTRAINT PK_FATCFOP PRIMARY KEY (PK_Cfop)
);

-- The standard message printed for a CFOP with a tax situation on a route.
CREATE TABLE FATMENSCFOP (
  PK_MensCfop INTEGER NOT NULL,
  FK_MensPadrao INTEGER,
  FK_Cfop VARCHAR(6) NOT NULL,
  FK_SitTributaria VARCHAR(3),
  FK_UFOrigem VARCHAR(2),
  FK_UFDestino VARCHAR(2),
  CONSTRAINT PK_FATMENSCFOP PRIMARY KEY (PK_MensCfop),
  CONSTRAINT FK_FATMENSCFOP_CFOP FOREIGN KEY (FK_Cfop) REFERENCES FATCFOP (PK_Cfop)
);
CREATE INDEX IX_FATMENSCFOP_CFOP ON FATMENSCFOP (FK_Cfop);

CREATE TABLE FATOPERFISICA (
  PK_OperFisica INTEGER NOT NULL,
  Descricao VARCHAR(60),
  Fk_Empresas INTEGER,
  Ativo CHAR(1) DEFAULT '1',
  CONSTRAINT PK_FATOPERFISICA PRIMARY KEY (PK_OperFisica)
);

-- The stock places a physical operation touches, per posting kind.
CREATE TABLE FATOPERFISICAADJ (
  PK_OperFisicaAdj INTEGER NOT NULL,
  FK_OperFisica INTEGER NOT NULL,
  FK_LocalEstoque INTEGER,
  TipoLancamento CHAR(1),
  TipoBaixa CHAR(1),
  CONSTRAINT PK_FATOPERFISICAADJ PRIMARY KEY (PK_OperFisicaAdj),
  CONSTRAINT FK_FATOPERFISICAADJ_OPERFISICA FOREIGN KEY (FK_OperFisica) REFERENCES FATOPERFISICA (PK_OperFisica)
);
CREATE INDEX IX_FATOPERFISICAADJ_OPERFISICA ON FATOPERFISICAADJ (FK_OperFisica, TipoLancamento);

CREATE TABLE FATMACRO (
  PK_Macro VARCHAR(10) NOT NULL,
  Descricao VARCHAR(60),
  DescRed VARCHAR(30),
  Fk_ApropFinan INTEGER,
  Entrada CHAR(1) DEFAULT '0',
  Saida CHAR(1) DEFAULT '0',
  MacroAtiva CHAR(1) DEFAULT '1',
  Benef CHAR(1) DEFAULT '0',
  Consig CHAR(1) DEFAULT '0',
  ControleInterno CHAR(1) DEFAULT '0',
  AnaliseCredito CHAR(1) DEFAULT '0',
  Devolucao CHAR(1) DEFAULT '0',
  EntregaFutura CHAR(1) DEFAULT '0',
  MovimentaEstoque CHAR(1) DEFAULT '0',
  Fk_ClasseIcms INTEGER,
  Fk_CfopExt VARCHAR(6),
  Fk_CfopEst VARCHAR(6),
  Fk_CfopFora VARCHAR(6),
  AliqInss NUMERIC(15,4),
  ReducaoInss NUMERIC(15,4),
  AliqIrrf NUMERIC(15,4),
  Pis NUMERIC(15,4),
  Cofins NUMERIC(15,4),
  ContSocial NUMERIC(15,4),
  Fk_MacroDevolucao VARCHAR(10),
  Fk_OperFisica INTEGER,
  GeraFinanceiro CHAR(1) DEFAULT '0',
  Fk_SitTributaria VARCHAR(3),
  AliqIss NUMERIC(15,4),
  Fk_MensPadrao INTEGER,
  CalculaImposto CHAR(1) DEFAULT '1',
  IcmsServico CHAR(1) DEFAULT '0',
  IpiBaseIcms CHAR(1) DEFAULT '0',
  Fk_CentroCusto INTEGER,
  CalcRepasseZfm CHAR(1) DEFAULT '0',
  BaseIcmsEmDobro CHAR(1) DEFAULT '0',
  IssRetido CHAR(1) DEFAULT '0',
  Fk_MacroRemessa VARCHAR(10),
  Fk_MacroServico VARCHAR(10),
  Fk_MacroTransf VARCHAR(10),
  Fk_CfopEstSubst VARCHAR(6),
  Fk_CfopForaSubst VARCHAR(6),
  Fk_SitTributariaSubst VARCHAR(3),
  Fk_SitTribCofins VARCHAR(2),
  Fk_SitTribPis VARCHAR(2),
  Fk_CSOSN INTEGER,
  Totalizador CHAR(1) DEFAULT '0',
  LocalPrestacao CHAR(1),
  Fk_SitTribIpi VARCHAR(2),
  DeduzIcmsBasePisCofins CHAR(1) DEFAULT '0',
  DescontoBaseIcms CHAR(1) DEFAULT '0',
  GeraPartilhaIcms CHAR(1) DEFAULT '0',
  Conv522017 CHAR(1) DEFAULT '0',
  TipoCalcFCP CHAR(1),
  CodBenefFiscal VARCHAR(10),
  Conv932015 CHAR(1) DEFAULT '0',
  PisDestac NUMERIC(15,4),
  CofinsDestac NUMERIC(15,4),
  UsoConsumo CHAR(1) DEFAULT '0',
  TransfFilial CHAR(1) DEFAULT '0',
  Servico CHAR(1) DEFAULT '0',
  IRDeduzNota CHAR(1) DEFAULT '0',
  INSSDeduzNota CHAR(1) DEFAULT '0',
  IpiServico CHAR(1) DEFAULT '0',
  AtivoImob CHAR(1) DEFAULT '0',
  PercCredSN NUMERIC(15,4),
  Fk_EnquadIpi VARCHAR(3),
  FixaCentroCusto CHAR(1) DEFAULT '0',
  CONSTRAINT PK_FATMACRO PRIMARY KEY (PK_Macro)
);

-- The formulas an operation offers when it uses its own default automation.
CREATE TABLE AUTOFISCALPADRAO (
  PK_AutoFiscalPadrao INTEGER NOT NULL,
  FK_OperNota INTEGER NOT NULL,
  FK_MacroPJ VARCHAR(10),
  FK_MacroPF VARCHAR(10),
  CONSTRAINT PK_AUTOFISCALPADRAO PRIMARY KEY (PK_AutoFiscalPadrao),
  CONSTRAINT FK_AUTOFISCALPADRAO_OPERNOTA FOREIGN KEY (FK_OperNota) REFERENCES FATOPERNOTA (PK_OperNota)
);
CREATE INDEX IX_AUTOFISCALPADRAO_OPERNOTA ON AUTOFISCALPADRAO (FK_OperNota);

-- Automations of formulas that products point to; the automation register adds its columns.
CREATE TABLE FATAUTOMACAOMACRO (
  PK_AutomacaoMacro INTEGER NOT NULL,
  Descricao VARCHAR(60),
  CONSTRAINT PK_FATAUTOMACAOMACRO PRIMARY KEY (PK_AutomacaoMacro)
);

-- One rule of an automation: per operation and route, the formula of a
-- natural person and that of a legal person.
CREATE TABLE FATAUTOMACAOMACROADJ (
  PK_AutomacaoMacroAdj INTEGER NOT NULL,
  FK_AutomacaoMacro INTEGER NOT NULL,
  FK_OperNota INTEGER,
  FK_UF VARCHAR(2),
  FK_UFDestino VARCHAR(2),
  FK_MacroPF VARCHAR(10),
  FK_MacroPJ VARCHAR(10),
  CONSTRAINT PK_FATAUTOMACAOMACROADJ PRIMARY KEY (PK_AutomacaoMacroAdj),
  CONSTRAINT FK_FATAUTOMACAOMACROADJ_AUTOM FOREIGN KEY (FK_AutomacaoMacro) REFERENCES FATAUTOMACAOMACRO (PK_AutomacaoMacro)
);
CREATE INDEX IX_FATAUTOMACAOMACROADJ_REGRA ON FATAUTOMACAOMACROADJ (FK_AutomacaoMacro, FK_OperNota, FK_UF, FK_UFDestino);

CREATE SEQUENCE FATCLASSEICMS;
CREATE SEQUENCE FATCLASSEICMSALIQ;
CREATE SEQUENCE FATCLASSEICMSORIGDEST;
CREATE SEQUENCE FATOPERNOTA;
CREATE SEQUENCE FATOPERNOTAADJ;
CREATE SEQUENCE FATMENSPADRAO;
CREATE SEQUENCE FATMENSCFOP;
CREATE SEQUENCE FATOPERFISICA;
CREATE SEQUENCE FATOPERFISICAADJ;
CREATE SEQUENCE AUTOFISCALPADRAO;
CREATE SEQUENCE FATAUTOMACAOMACRO;
CREATE SEQUENCE FATAUTOMACAOMACROADJ;
