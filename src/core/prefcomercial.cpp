#include "prefcomercial.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "prefcomercialcomissao.h"

TPrefComercial::TPrefComercial(QObject* owner)
    : TBusiness(owner)
{
    AddChild<TPrefComercialComissao>(QStringLiteral("comissao"));
}

TPrefComercial::~TPrefComercial() = default;

void TPrefComercial::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("FatPreferencia"));
    info->KeyField = QStringLiteral("PK_Preferencia");
    AddFields({
        QStringLiteral("Pk_Preferencia"), QStringLiteral("RateioDespesas"), QStringLiteral("CalcIPI_Frete_Seguro"),
        QStringLiteral("CalcICM_Frete_Seguro"), QStringLiteral("CalcIPI_Enc_Financ"),
        QStringLiteral("MetodoEstoque"), QStringLiteral("DeduzComICMS"), QStringLiteral("DeduzComIPI"),
        QStringLiteral("DeduzComIR"), QStringLiteral("DeduzComISS"), QStringLiteral("DeduzComINSS"),
        QStringLiteral("DeduzComEncFinan"), QStringLiteral("DeduzComDesconto"), QStringLiteral("Fk_TabPreco"),
        QStringLiteral("QtdDiasValidadePedVenda"), QStringLiteral("DiasDefaultValidOrcam"),
        QStringLiteral("QtdDiasValidadePedCompra"), QStringLiteral("bloquearPrecoUnitarioPedVenda"),
        QStringLiteral("BloquearVlrMaxDescontoTabPreco"), QStringLiteral("considerarVenctoAPartirEmissao"),
        QStringLiteral("fk_indice"), QStringLiteral("fk_serieNota"), QStringLiteral("grupoImpressao"),
        QStringLiteral("avisaItemRepPedVenda"), QStringLiteral("prazoEntregaItem"),
        QStringLiteral("prazoEntregaItemEnt"), QStringLiteral("calculoOnLinePedidoNota"),
        QStringLiteral("BloqueardescontoPedidoNota"), QStringLiteral("TipoImpressaoPedCompra"),
        QStringLiteral("LayoutMatricPedComp"), QStringLiteral("LayoutLaseJatoPedComp"),
        QStringLiteral("TipoImpressaoPedVenda"), QStringLiteral("LayoutMatricPedVenda"),
        QStringLiteral("LayoutLaseJatoPedVenda"), QStringLiteral("TipoImpressaoOrcamento"),
        QStringLiteral("LayoutMatricOrcamento"), QStringLiteral("LayoutLaseJatoOrcamento"),
        QStringLiteral("utilizarLimiteCredito"), QStringLiteral("deduzComPIS"), QStringLiteral("deduzComCofins"),
        QStringLiteral("fk_apropFinan_CPag"), QStringLiteral("fk_centroCusto"),
        QStringLiteral("LayoutImpressaoCotacao"), QStringLiteral("CustoDeduzIcms"),
        QStringLiteral("CustoDeduzIpi"), QStringLiteral("TipoRateioConhecimentoTransp"),
        QStringLiteral("DeducaoImposto"), QStringLiteral("ReservaProduto"), QStringLiteral("fk_Transp"),
        QStringLiteral("deduzComCofinsFaturamento"), QStringLiteral("deduzComPisFaturamento"),
        QStringLiteral("AlqdeduzPisFaturamento"), QStringLiteral("AlqdeduzCofinsFaturamento"),
        QStringLiteral("ProgEntregaPermiteDataInferior"), QStringLiteral("TranspObrigatoria"),
        QStringLiteral("VerificaPrecoMinTabela"), QStringLiteral("VerificaPrecoMaxTabela"),
        QStringLiteral("HabilitaNossoNumero"), QStringLiteral("Fk_SerieNotaSaida"), QStringLiteral("Fk_ApropCTRC"),
        QStringLiteral("Fk_ApropFinanCompIPI"), QStringLiteral("Fk_FinalidadeRM"),
        QStringLiteral("Fk_CentroCustoRM"), QStringLiteral("NrSerieItem"), QStringLiteral("QtdItensNota"),
        QStringLiteral("Fk_OperNotaEntrada"), QStringLiteral("Fk_OperNotaSaida"), QStringLiteral("CertificadoNfe"),
        QStringLiteral("AmbienteNFe"), QStringLiteral("SubstTrib"), QStringLiteral("GeraRmPorQtde"),
        QStringLiteral("TipoDanfe"), QStringLiteral("DeduzPrecoRevenda"), QStringLiteral("PathLogoDanfe"),
        QStringLiteral("RecalculaValorUnitario"), QStringLiteral("TratarPjIsentoPf"),
        QStringLiteral("PesoInfAutomatico"), QStringLiteral("GeraRmTodaArvore"), QStringLiteral("fk_clipdv"),
        QStringLiteral("fk_opernotapdv"), QStringLiteral("mensagempdv"),
        QStringLiteral("BloquearCondicaoPagamento"), QStringLiteral("VolumeInfAutomatico"),
        QStringLiteral("ExibirRegistroVendedor"), QStringLiteral("ToleranciaCondCustom"),
        QStringLiteral("GeraRmItemSemSaldo"), QStringLiteral("GeraProgExcedenteNadata"),
        QStringLiteral("InformarNumSerieDevol"), QStringLiteral("DiasToleranciaFisicoFiscal"),
        QStringLiteral("FinalizarPedidoAberto"), QStringLiteral("VersaoNFe"), QStringLiteral("UtilizaCepOnLine"),
        QStringLiteral("FinalizarPedCompraAberto"), QStringLiteral("ValorMinimoIR"),
        QStringLiteral("BloqRecFiscalDataAtual"), QStringLiteral("SempreRenumerarPedido"),
        QStringLiteral("MetodoArred"), QStringLiteral("OrcAcao"), QStringLiteral("OrcValidarPedido"),
        QStringLiteral("OrcValidarNota"), QStringLiteral("OrcValidarTitulo"),
        QStringLiteral("ValidarClienteCCusto"), QStringLiteral("DispensarAcumIR"), QStringLiteral("LayoutRPS"),
        QStringLiteral("TipoPesquisaItem"), QStringLiteral("Fk_LocEstProd"), QStringLiteral("Fk_TabPrecoProd"),
        QStringLiteral("EnviarLinkcomBoleto"), QStringLiteral("UtilizarLimiteCreditoEmpresa"),
        QStringLiteral("ClasFiscalPorEmpresa"), QStringLiteral("EnviarRPScomBoleto"),
        QStringLiteral("ReqMatOperSaida"), QStringLiteral("PermitirDataAdtoRetroativa"),
        QStringLiteral("UtilizaDescricaoRedNf"), QStringLiteral("FatorCompetencia"),
        QStringLiteral("PesqDescricaoImportXML"), QStringLiteral("CriarOPnaLiberacaoPV"),
        QStringLiteral("AnexarBoletosJuntoDanfe"), QStringLiteral("IgnorarImpressaoCheques"),
        QStringLiteral("HabilitarAdicConjunto"), QStringLiteral("PermitirAlterarMedidas"),
        QStringLiteral("Fk_OpFisicaEntrProducao"), QStringLiteral("Fk_OpFisicaSaidaProducao"),
        QStringLiteral("Fk_OpFisicaAtendRMprod"), QStringLiteral("ValorMinimoPCC"),
        QStringLiteral("UsarCustoMedioEntrAcabado"), QStringLiteral("OPORTGERARPV"),
        QStringLiteral("DispensarAcumPCC"), QStringLiteral("CRECPerdaObrigObservacao"),
        QStringLiteral("OPcarregaItens"), QStringLiteral("OPcarregaEtapas"),
        QStringLiteral("GerarUmaNFcadaCustom"), QStringLiteral("Fk_OpFisicaTransfAuto"),
        QStringLiteral("DiasEntrega"), QStringLiteral("OpPermiteSubProduto"), QStringLiteral("PercPartilha"),
        QStringLiteral("DeduzIcmsHouverSt"), QStringLiteral("DeduzPisCofinsCusto"),
        QStringLiteral("ChqTerceiroSimplesCadastro"), QStringLiteral("RecalculaUnitCopiaNF"),
        QStringLiteral("BloqPedidoCliBloqueado"), QStringLiteral("VlrRecMaiorCriaAdto"),
        QStringLiteral("ComissaoFaixaCusto"), QStringLiteral("AtualizaTbPrecoCusto"), QStringLiteral("UsaCest"),
        QStringLiteral("HabilitarCampoLicenca"), QStringLiteral("MovEstoqueRapidoLaudo"),
        QStringLiteral("GerarPVaoLiberarLaudo"), QStringLiteral("UtilizaBaixaRegistro"),
        QStringLiteral("UTILIZARCODALTERNATIVONFE"), QStringLiteral("DeduzComDifal"),
        QStringLiteral("DeduzComFundoPobreza"), QStringLiteral("BloqueiaDtConstrucao"),
        QStringLiteral("SomaIpiCusto"), QStringLiteral("SzUrl"), QStringLiteral("SzKey"),
        QStringLiteral("SzChannel"), QStringLiteral("SzAgent"), QStringLiteral("RelAdicionalDanfe"),
        QStringLiteral("GeraComissaoAuto"), QStringLiteral("ConsumidorFinalItemConsumo")
    });
}

TPrefComercialComissao* TPrefComercial::GetComissao() const
{
    return FindChild<TPrefComercialComissao>(QStringLiteral("comissao"));
}
