-- The order/note family on one key: the header PEDIDONOTA with the order and
-- note tables that extend it (PEDIDO, PEDIDOSAIDA, PEDIDOENTRADA, NOTA,
-- NOTASAIDA, NOTAENTRADA), the items ITEMPEDIDONOTA with their per-class
-- tables, the tax rows of headers and items, and the children of both:
-- custom instalments, messages, commissions, salesmen's shares, item cost
-- centres and unit prices per state. Money is exact NUMERIC with cents; unit
-- prices keep ten decimals, as the electronic note writes them; rates and
-- quantities keep four. Flags hold "1" or "0". Keys come from one generator per
-- table, named after it, except in the per-class tables: they take the key of
-- their parent row and are read through inner joins on it (other areas'
-- processes and imports write some of them on their own, so no foreign key
-- ties them to the parent).

CREATE TABLE PEDIDONOTAIMPOSTO (
  PK_PedidoNotaImposto INTEGER NOT NULL,
  baseSubst NUMERIC(15,2),
  vlrSubst NUMERIC(15,2),
  baseIR NUMERIC(15,2),
  vlrIR NUMERIC(15,2),
  baseISS NUMERIC(15,2),
  vlrISS NUMERIC(15,2),
  baseIPI NUMERIC(15,2),
  vlrIPI NUMERIC(15,2),
  isentoIPI NUMERIC(15,2),
  outrosIPI NUMERIC(15,2),
  baseICMS NUMERIC(15,2),
  vlrICMS NUMERIC(15,2),
  isentoICMS NUMERIC(15,2),
  outrosICMS NUMERIC(15,2),
  baseINSS NUMERIC(15,2),
  vlrINSS NUMERIC(15,2),
  baseCOFINS NUMERIC(15,2),
  vlrCOFINS NUMERIC(15,2),
  basePIS NUMERIC(15,2),
  vlrPIS NUMERIC(15,2),
  baseCSLL NUMERIC(15,2),
  vlrCSLL NUMERIC(15,2),
  baseIPIFrete NUMERIC(15,2),
  vlrIPIFrete NUMERIC(15,2),
  baseRedICMS NUMERIC(15,2),
  vlrRedICMS NUMERIC(15,2),
  vlrRepasseICMS NUMERIC(15,2),
  baseIcmsOpPropria NUMERIC(15,2),
  valorIcmsOpPropria NUMERIC(15,2),
  vlrIssRetido NUMERIC(15,2),
  vlrII NUMERIC(15,2),
  BaseII NUMERIC(15,2),
  BaseIcmsStRet NUMERIC(15,2),
  VlrIcmsStRet NUMERIC(15,2),
  VlrIcmsDeson NUMERIC(15,2),
  VlrDif NUMERIC(15,2),
  VlrDespAdu NUMERIC(15,2),
  VlrIof NUMERIC(15,2),
  VlrFundoPobreza NUMERIC(15,2),
  VlrPartilhaOrig NUMERIC(15,2),
  VlrPartilhaDest NUMERIC(15,2),
  VlrBaseIcmsDest NUMERIC(15,2),
  VlrIcmsDest NUMERIC(15,2),
  IndProdEscala CHAR(1),
  CnpjFab VARCHAR(20),
  CodBenefUF VARCHAR(10),
  VlrFundoPobrezaSt NUMERIC(15,2),
  VlrFundoPobrezaSta NUMERIC(15,2),
  VlrIcmsSubstituto NUMERIC(15,2),
  CONSTRAINT PK_PEDIDONOTAIMPOSTO PRIMARY KEY (PK_PedidoNotaImposto)
);

CREATE TABLE PEDIDONOTA (
  PK_PedidoNota INTEGER NOT NULL,
  fk_empresa INTEGER,
  fk_clifor INTEGER,
  fk_operNota INTEGER,
  fk_condPagto INTEGER,
  fk_transp INTEGER,
  fk_transpRedesp INTEGER,
  numero VARCHAR(20),
  fk_PedidoNotaImposto INTEGER,
  totalProduto NUMERIC(15,2),
  totalServico NUMERIC(15,2),
  totalDescontoItem NUMERIC(15,2),
  totalGeral NUMERIC(15,2),
  percDesconto NUMERIC(15,5),
  percEncargoFinan NUMERIC(15,4),
  fk_endComercial INTEGER,
  tipoFrete CHAR(1),
  vlrFrete NUMERIC(15,2),
  vlrSeguro NUMERIC(15,2),
  vlrOutrasDesp NUMERIC(15,2),
  dataGeracao DATE,
  horaGeracao VARCHAR(10),
  pesoliquido NUMERIC(15,4),
  pesobruto NUMERIC(15,4),
  DesdobramentoIPI VARCHAR(5),
  totalGeralFinanceiro NUMERIC(15,2),
  transportadoraPropria CHAR(1) DEFAULT '0',
  tipoDocumento CHAR(1),
  informouPesoManualmente CHAR(1) DEFAULT '0',
  motivoCancelamento VARCHAR(255),
  dataEnvio DATE,
  DesdobramentoSubsTrib VARCHAR(5),
  dataPrevisaoFechamento DATE,
  fk_vendedororcamento INTEGER,
  informouVolumeManualmente CHAR(1) DEFAULT '0',
  ic_obsEntrega VARCHAR(10),
  vlrCustoBeneficiamento NUMERIC(15,2),
  IndPresenca INTEGER,
  FreteRemetenteSomaFin CHAR(1) DEFAULT '0',
  FK_CaracInstrucao INTEGER,
  FK_CaracCondicao INTEGER,
  ConsumidorFinal CHAR(1) DEFAULT '0',
  IdDest INTEGER,
  Fk_Filtro INTEGER,
  DtEvento DATE,
  CONSTRAINT PK_PEDIDONOTA PRIMARY KEY (PK_PedidoNota),
  CONSTRAINT FK_PEDIDONOTA_IMPOSTO FOREIGN KEY (fk_PedidoNotaImposto)
    REFERENCES PEDIDONOTAIMPOSTO (PK_PedidoNotaImposto)
);
CREATE INDEX IX_PEDIDONOTA_CLIFOR ON PEDIDONOTA (fk_clifor);
CREATE INDEX IX_PEDIDONOTA_EMPRESA_TIPO ON PEDIDONOTA (fk_empresa, tipoDocumento);
CREATE INDEX IX_PEDIDONOTA_NUMERO ON PEDIDONOTA (numero);

CREATE TABLE PEDIDO (
  PK_PedidoNota INTEGER NOT NULL,
  seuPedido VARCHAR(30),
  fk_indice VARCHAR(10),
  vlrFixoIndice NUMERIC(18,6),
  caracVolumes NUMERIC(15,2),
  obsPedido VARCHAR(2000),
  CONSTRAINT PK_PEDIDO PRIMARY KEY (PK_PedidoNota)
);

CREATE TABLE PEDIDOSAIDA (
  PK_PedidoNota INTEGER NOT NULL,
  fk_tabPreco INTEGER,
  dataValidade DATE,
  fk_PedidoSaidaStatus INTEGER,
  fk_endEntrega INTEGER,
  fk_contatoCliFor INTEGER,
  caracEspecie VARCHAR(30),
  caracMarca VARCHAR(30),
  caracVolumes NUMERIC(15,2),
  caracPlaca VARCHAR(10),
  caracNumero VARCHAR(30),
  MargemBruta NUMERIC(15,4),
  MargemLiquida NUMERIC(15,4),
  StatusCustom INTEGER,
  Fk_HistoricoItem INTEGER,
  Fk_PedidoSaidaOrigem INTEGER,
  Fk_MotivoCancelamento INTEGER,
  CONSTRAINT PK_PEDIDOSAIDA PRIMARY KEY (PK_PedidoNota)
);

CREATE TABLE PEDIDOENTRADA (
  PK_PedidoNota INTEGER NOT NULL,
  fk_tabPreco INTEGER,
  dataValidade DATE,
  fk_PedidoEntradaStatus INTEGER,
  fk_Comprador INTEGER,
  CONSTRAINT PK_PEDIDOENTRADA PRIMARY KEY (PK_PedidoNota)
);

CREATE TABLE NOTA (
  PK_PedidoNota INTEGER NOT NULL,
  fk_serieNota VARCHAR(5),
  viaTransport VARCHAR(30),
  caracEspecie VARCHAR(30),
  caracPlaca VARCHAR(10),
  caracMarca VARCHAR(30),
  caracNumero VARCHAR(30),
  caracVolumes NUMERIC(15,2),
  dataEmissao DATE,
  horaEmissao VARCHAR(10),
  razaosocial VARCHAR(100),
  cnpj_cpf VARCHAR(20),
  fk_transp INTEGER,
  Id_Nfe VARCHAR(60),
  NumeroRecibo VARCHAR(30),
  NumProtocoloRec VARCHAR(30),
  ProtocoloCancelamento VARCHAR(30),
  TextoRetorno VARCHAR(1000),
  Chv_NFeOrigem VARCHAR(60),
  CONSTRAINT PK_NOTA PRIMARY KEY (PK_PedidoNota),
  CONSTRAINT FK_NOTA_SERIENOTA FOREIGN KEY (fk_serieNota) REFERENCES FATSERIENOTA (PK_SERIENOTA)
);
CREATE INDEX IX_NOTA_IDNFE ON NOTA (Id_Nfe);

CREATE TABLE NOTASAIDA (
  PK_PedidoNota INTEGER NOT NULL,
  fk_notaSaidaStatus INTEGER,
  fk_endEntrega INTEGER,
  seuPedido VARCHAR(30),
  nossoPedido VARCHAR(30),
  referencia VARCHAR(60),
  fk_tabPreco INTEGER,
  fk_contatoCliFor INTEGER,
  dataSaida DATE,
  dataCancelamento DATE,
  HoraSaida VARCHAR(10),
  CONSTRAINT PK_NOTASAIDA PRIMARY KEY (PK_PedidoNota)
);

CREATE TABLE NOTAENTRADA (
  PK_PedidoNota INTEGER NOT NULL,
  fk_NotaEntradaStatus INTEGER,
  DataEntrada DATE,
  emissaoPropria CHAR(1) DEFAULT '0',
  ImportXml CHAR(1) DEFAULT '0',
  CONSTRAINT PK_NOTAENTRADA PRIMARY KEY (PK_PedidoNota)
);

CREATE TABLE ITEMPEDIDONOTA (
  PK_ItemPedidoNota INTEGER NOT NULL,
  FK_PedidoNota INTEGER NOT NULL,
  fk_produto VARCHAR(30),
  fk_operNota INTEGER,
  fk_macro VARCHAR(10),
  fk_cfop VARCHAR(6),
  fk_unidadeFisica VARCHAR(6),
  fk_pedidoNotaImposto INTEGER,
  Fk_OperFisica INTEGER,
  numeroItem INTEGER,
  sitTributaria VARCHAR(3),
  consumo CHAR(1) DEFAULT '0',
  quantidade NUMERIC(15,4),
  pesoBrutoTotal NUMERIC(15,4),
  pesoLiquidoTotal NUMERIC(15,4),
  descricao VARCHAR(400),
  descricaoRed VARCHAR(120),
  percDesconto NUMERIC(15,6),
  vlrUnitario NUMERIC(18,10),
  totalBruto NUMERIC(15,2),
  totalLiquido NUMERIC(15,2),
  aliqIR NUMERIC(15,4),
  aliqISS NUMERIC(15,4),
  aliqICMS NUMERIC(15,4),
  aliqIPI NUMERIC(15,4),
  aliqINSS NUMERIC(15,4),
  aliqCOFINS NUMERIC(15,4),
  aliqPIS NUMERIC(15,4),
  aliqCSLL NUMERIC(15,4),
  aliqRedICMS NUMERIC(15,4),
  fk_clasFiscal INTEGER,
  grupoImpressao VARCHAR(3),
  statusCalc CHAR(1),
  descZfm CHAR(1) DEFAULT '0',
  valorContabil NUMERIC(15,2),
  ReservaProduto CHAR(1) DEFAULT '0',
  fk_Os INTEGER,
  VlrManutencao NUMERIC(15,2),
  fk_GrupoProd INTEGER,
  Fk_CondicaoComercialStatus INTEGER,
  Fk_CSOSN INTEGER,
  Licenca VARCHAR(60),
  DescBeneficiamento VARCHAR(400),
  MotivoDesIcms INTEGER,
  Fk_CstPis VARCHAR(3),
  Fk_CstCofins VARCHAR(3),
  Fk_CstIPI VARCHAR(3),
  VlrFrete NUMERIC(15,2),
  VlrSeguro NUMERIC(15,2),
  VlrOutrasDesp NUMERIC(15,2),
  NumItemPed VARCHAR(10),
  Obs VARCHAR(1000),
  AliqDif NUMERIC(15,4),
  AliqIpbtaxFed NUMERIC(15,4),
  AliqIpbtaxEst NUMERIC(15,4),
  AliqIpbtaxImport NUMERIC(15,4),
  AliqNBS NUMERIC(15,4),
  QtdeCalc NUMERIC(15,4),
  VlrSubstCalc NUMERIC(15,4),
  AliqSubst NUMERIC(15,4),
  MargemLucro NUMERIC(15,4),
  Altura NUMERIC(15,4),
  Largura NUMERIC(15,4),
  Comprimento NUMERIC(15,4),
  AliqRedSubst NUMERIC(15,4),
  Fk_ApropFinan INTEGER,
  AliqPartilhaIcms NUMERIC(15,4),
  AliqInternaIcms NUMERIC(15,4),
  AliqFcp NUMERIC(15,4),
  Cest VARCHAR(10),
  TxSiscomex NUMERIC(15,2),
  VlrDeducaoIss NUMERIC(15,2),
  Fk_Embalagem VARCHAR(10),
  pST NUMERIC(15,4),
  CONSTRAINT PK_ITEMPEDIDONOTA PRIMARY KEY (PK_ItemPedidoNota),
  CONSTRAINT FK_ITEMPEDIDONOTA_PEDIDONOTA FOREIGN KEY (FK_PedidoNota) REFERENCES PEDIDONOTA (PK_PedidoNota),
  CONSTRAINT FK_ITEMPEDIDONOTA_IMPOSTO FOREIGN KEY (fk_pedidoNotaImposto)
    REFERENCES PEDIDONOTAIMPOSTO (PK_PedidoNotaImposto)
);
CREATE INDEX IX_ITEMPEDIDONOTA_PRODUTO ON ITEMPEDIDONOTA (fk_produto);

CREATE TABLE ITEMPEDIDO (
  PK_ItemPedidoNota INTEGER NOT NULL,
  QuantFaturada NUMERIC(15,4),
  vlrUnitarioIndice NUMERIC(18,10),
  CONSTRAINT PK_ITEMPEDIDO PRIMARY KEY (PK_ItemPedidoNota)
);

CREATE TABLE ITEMPEDIDOSAIDA (
  PK_ItemPedidoNota INTEGER NOT NULL,
  CONSTRAINT PK_ITEMPEDIDOSAIDA PRIMARY KEY (PK_ItemPedidoNota)
);

CREATE TABLE ITEMPEDIDOENTRADA (
  PK_ItemPedidoNota INTEGER NOT NULL,
  CONSTRAINT PK_ITEMPEDIDOENTRADA PRIMARY KEY (PK_ItemPedidoNota)
);

CREATE TABLE ITEMNOTA (
  PK_ItemPedidoNota INTEGER NOT NULL,
  qtdDevolvida NUMERIC(15,4),
  qtdconvcalc NUMERIC(15,4),
  qtdconvreal NUMERIC(15,4),
  Fk_LocalEstqOrig INTEGER,
  Fk_LocalEstqDest INTEGER,
  CONSTRAINT PK_ITEMNOTA PRIMARY KEY (PK_ItemPedidoNota)
);

CREATE TABLE ITEMNOTASAIDA (
  PK_ItemPedidoNota INTEGER NOT NULL,
  CONSTRAINT PK_ITEMNOTASAIDA PRIMARY KEY (PK_ItemPedidoNota)
);

CREATE TABLE ITEMNOTAENTRADA (
  PK_ItemPedidoNota INTEGER NOT NULL,
  VlrAdicionalMarinha NUMERIC(15,2),
  ViaTransporte INTEGER,
  FormaImport INTEGER,
  CnpjAdquirente VARCHAR(20),
  UfAdquirente VARCHAR(2),
  CONSTRAINT PK_ITEMNOTAENTRADA PRIMARY KEY (PK_ItemPedidoNota)
);

CREATE TABLE PEDIDONOTACONDPAGTO (
  pk_pedidoNotaCondPagto INTEGER NOT NULL,
  fk_pedidoNota INTEGER NOT NULL,
  percentual NUMERIC(15,4),
  datapagto DATE,
  valor NUMERIC(15,2),
  CONSTRAINT PK_PEDIDONOTACONDPAGTO PRIMARY KEY (pk_pedidoNotaCondPagto),
  CONSTRAINT FK_PEDIDONOTACONDPAGTO_PN FOREIGN KEY (fk_pedidoNota) REFERENCES PEDIDONOTA (PK_PedidoNota)
);

CREATE TABLE PEDIDONOTAMENSAGEM (
  PK_PEDIDONOTAMENSAGEM INTEGER NOT NULL,
  fk_menspadrao INTEGER,
  FK_PEDIDONOTA INTEGER NOT NULL,
  digitado CHAR(1) DEFAULT '0',
  obs VARCHAR(2),
  mensagem VARCHAR(4000),
  ordem INTEGER,
  CONSTRAINT PK_PEDIDONOTAMENSAGEM PRIMARY KEY (PK_PEDIDONOTAMENSAGEM),
  CONSTRAINT FK_PEDIDONOTAMENSAGEM_PN FOREIGN KEY (FK_PEDIDONOTA) REFERENCES PEDIDONOTA (PK_PedidoNota)
);

CREATE TABLE PEDIDONOTACOMISSAO (
  pk_pedidonotacomissao INTEGER NOT NULL,
  fk_pedidonota INTEGER NOT NULL,
  fk_vendedor INTEGER,
  percBase NUMERIC(15,4),
  percComissao NUMERIC(15,4),
  vlrBase NUMERIC(15,2),
  vlrProdutos NUMERIC(15,2),
  vlrComissao NUMERIC(15,2),
  refactory CHAR(1) DEFAULT '0',
  CONSTRAINT PK_PEDIDONOTACOMISSAO PRIMARY KEY (pk_pedidonotacomissao),
  CONSTRAINT FK_PEDIDONOTACOMISSAO_PN FOREIGN KEY (fk_pedidonota) REFERENCES PEDIDONOTA (PK_PedidoNota)
);

CREATE TABLE PEDIDONOTAVENDEDOR (
  pk_pedidonotavendedor INTEGER NOT NULL,
  fk_PedidoNota INTEGER NOT NULL,
  fk_vendedor INTEGER,
  escopoComissao CHAR(1),
  percComissao NUMERIC(15,4),
  percBaseComissao NUMERIC(15,4),
  valorFixoComissao NUMERIC(15,2),
  observacao VARCHAR(255),
  CONSTRAINT PK_PEDIDONOTAVENDEDOR PRIMARY KEY (pk_pedidonotavendedor),
  CONSTRAINT FK_PEDIDONOTAVENDEDOR_PN FOREIGN KEY (fk_PedidoNota) REFERENCES PEDIDONOTA (PK_PedidoNota)
);

CREATE TABLE PEDIDONOTAVENDEDORPARC (
  pk_PedidonotavendedorParc INTEGER NOT NULL,
  fk_PedidoNotaVendedor INTEGER NOT NULL,
  parcela INTEGER,
  CONSTRAINT PK_PEDIDONOTAVENDEDORPARC PRIMARY KEY (pk_PedidonotavendedorParc),
  CONSTRAINT FK_PNVENDEDORPARC_VENDEDOR FOREIGN KEY (fk_PedidoNotaVendedor)
    REFERENCES PEDIDONOTAVENDEDOR (pk_pedidonotavendedor)
);

CREATE TABLE ITEMCENTROCUSTO (
  PK_ItemCentroCusto INTEGER NOT NULL,
  fk_centroCusto INTEGER,
  FK_ItemPedidoNota INTEGER NOT NULL,
  quantidade NUMERIC(15,4),
  CONSTRAINT PK_ITEMCENTROCUSTO PRIMARY KEY (PK_ItemCentroCusto),
  CONSTRAINT FK_ITEMCENTROCUSTO_ITEM FOREIGN KEY (FK_ItemPedidoNota) REFERENCES ITEMPEDIDONOTA (PK_ItemPedidoNota)
);

CREATE TABLE ITEMUNITARIOESTADO (
  PK_UnitarioEstado INTEGER NOT NULL,
  FK_ItemPedidoNota INTEGER NOT NULL,
  fk_uf VARCHAR(2),
  vlrunitario NUMERIC(18,10),
  CONSTRAINT PK_ITEMUNITARIOESTADO PRIMARY KEY (PK_UnitarioEstado),
  CONSTRAINT FK_ITEMUNITARIOESTADO_ITEM FOREIGN KEY (FK_ItemPedidoNota) REFERENCES ITEMPEDIDONOTA (PK_ItemPedidoNota)
);

-- The salesmen's shares of an item, paid on the item value when valoritem is set.
CREATE TABLE ITEMPEDIDONOTAVENDEDOR (
  pk_pedidonotavendedor INTEGER NOT NULL,
  fk_itemPedidoNota INTEGER NOT NULL,
  fk_vendedor INTEGER,
  escopoComissao CHAR(1),
  percComissao NUMERIC(15,4),
  percBaseComissao NUMERIC(15,4),
  valorFixoComissao NUMERIC(15,2),
  valoritem CHAR(1) DEFAULT '0',
  observacao VARCHAR(255),
  CONSTRAINT PK_ITEMPEDIDONOTAVENDEDOR PRIMARY KEY (pk_pedidonotavendedor),
  CONSTRAINT FK_ITEMPNVENDEDOR_ITEM FOREIGN KEY (fk_itemPedidoNota) REFERENCES ITEMPEDIDONOTA (PK_ItemPedidoNota)
);

CREATE TABLE ITEMPEDIDONOTAVENDEDORPARC (
  pk_ItemPedidonotavendedorParc INTEGER NOT NULL,
  fk_itemPedidoNotaVendedor INTEGER NOT NULL,
  parcela INTEGER,
  CONSTRAINT PK_ITEMPEDIDONOTAVENDEDORPARC PRIMARY KEY (pk_ItemPedidonotavendedorParc),
  CONSTRAINT FK_ITEMPNVENDEDORPARC_VEND FOREIGN KEY (fk_itemPedidoNotaVendedor)
    REFERENCES ITEMPEDIDONOTAVENDEDOR (pk_pedidonotavendedor)
);

CREATE SEQUENCE PEDIDONOTAIMPOSTO;
CREATE SEQUENCE PEDIDONOTA;
CREATE SEQUENCE ITEMPEDIDONOTA;
CREATE SEQUENCE PEDIDONOTACONDPAGTO;
CREATE SEQUENCE PEDIDONOTAMENSAGEM;
CREATE SEQUENCE PEDIDONOTACOMISSAO;
CREATE SEQUENCE PEDIDONOTAVENDEDOR;
CREATE SEQUENCE PEDIDONOTAVENDEDORPARC;
CREATE SEQUENCE ITEMPEDIDONOTAVENDEDOR;
CREATE SEQUENCE ITEMPEDIDONOTAVENDEDORPARC;
CREATE SEQUENCE ITEMCENTROCUSTO;
CREATE SEQUENCE ITEMUNITARIOESTADO;
