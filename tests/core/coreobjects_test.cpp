/*
 * Tests the core business objects (company, commercial preferences and their commission
 * priorities, state, municipality, seller and commission item) against a test database that starts
 * with base rows: company 1 named "Empresa" in SP, preferences 1, and municipality 1 in São Paulo.
 * Most tests load a row by key, follow the related objects the loaded object hands out, and check
 * field values read through the named position constants. Save tests call Append before setting
 * fields, store through SaveObject, and then either count rows with CountRows or reload into a
 * second object to compare. Related objects are handed out as pointers that stay the same across
 * calls and across reloads of their owner, and several tests depend on that.
 */
#include "empresa.h"
#include "estado.h"
#include "municipio.h"
#include "pedidonotacomissaoitem.h"
#include "prefcomercial.h"
#include "prefcomercialcomissao.h"
#include "vendedor.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "testdatabase.h"
#include "positions.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// The named positions of TEmpresa, as callers use them.
const TPosition kEmpresaPositions[] = {
    {TEmpresa::PK_Empresas, "PK_Empresas"},
    {TEmpresa::NomeEmpresa, "NomeEmpresa"},
    {TEmpresa::Fk_Municipio, "Fk_Municipio"},
    {TEmpresa::Fk_Preferencia, "Fk_Preferencia"},
    {TEmpresa::fk_uf, "fk_uf"},
    {TEmpresa::tipoPessoa, "tipoPessoa"},
    {TEmpresa::fk_empDestCpag, "fk_empDestCpag"},
    {TEmpresa::fk_empDestCRec, "fk_empDestCRec"},
    {TEmpresa::fk_matriz, "fk_matriz"},
    {TEmpresa::ie, "ie"},
    {TEmpresa::endereco, "endereco"},
    {TEmpresa::numero, "numero"},
    {TEmpresa::complemento, "complemento"},
    {TEmpresa::bairro, "bairro"},
    {TEmpresa::cep, "cep"},
    {TEmpresa::ddd, "ddd"},
    {TEmpresa::telefone, "telefone"},
    {TEmpresa::optanteSimples, "optanteSimples"},
    {TEmpresa::fk_atividadeEmpresa, "fk_atividadeEmpresa"},
    {TEmpresa::fk_finPreferencia, "fk_finPreferencia"},
    {TEmpresa::CNPJ, "CNPJ"},
    {TEmpresa::TipoLucro, "TipoLucro"},
    {TEmpresa::ccm, "ccm"},
    {TEmpresa::msgsimples, "msgsimples"},
    {TEmpresa::TetoSimples, "TetoSimples"},
    {TEmpresa::CNAE, "CNAE"},
    {TEmpresa::ProximaChec, "ProximaChec"},
    {TEmpresa::CodigoAtividadePrefeitura, "CodigoAtividadePrefeitura"},
    {TEmpresa::AliqSimples, "AliqSimples"},
    {TEmpresa::LinkNFSePref, "LinkNFSePref"},
};

// The named positions of TPrefComercial, as callers use them.
const TPosition kPrefComercialPositions[] = {
    {TPrefComercial::Pk_Preferencia, "Pk_Preferencia"},
    {TPrefComercial::RateioDespesas, "RateioDespesas"},
    {TPrefComercial::CalcIPI_Frete_Seguro, "CalcIPI_Frete_Seguro"},
    {TPrefComercial::CalcICM_Frete_Seguro, "CalcICM_Frete_Seguro"},
    {TPrefComercial::CalcIPI_Enc_Financ, "CalcIPI_Enc_Financ"},
    {TPrefComercial::MetodoEstoque, "MetodoEstoque"},
    {TPrefComercial::DeduzComICMS, "DeduzComICMS"},
    {TPrefComercial::DeduzComIPI, "DeduzComIPI"},
    {TPrefComercial::DeduzComIR, "DeduzComIR"},
    {TPrefComercial::DeduzComISS, "DeduzComISS"},
    {TPrefComercial::DeduzComINSS, "DeduzComINSS"},
    {TPrefComercial::DeduzComEncFinan, "DeduzComEncFinan"},
    {TPrefComercial::DeduzComDesconto, "DeduzComDesconto"},
    {TPrefComercial::Fk_TabPreco, "Fk_TabPreco"},
    {TPrefComercial::QtdDiasValidadePedVenda, "QtdDiasValidadePedVenda"},
    {TPrefComercial::DiasDefaultValidOrcam, "DiasDefaultValidOrcam"},
    {TPrefComercial::QtdDiasValidadePedCompra, "QtdDiasValidadePedCompra"},
    {TPrefComercial::bloquearPrecoUnitarioPedVenda, "bloquearPrecoUnitarioPedVenda"},
    {TPrefComercial::BloquearVlrMaxDescontoTabPreco, "BloquearVlrMaxDescontoTabPreco"},
    {TPrefComercial::considerarVenctoAPartirEmissao, "considerarVenctoAPartirEmissao"},
    {TPrefComercial::fk_indice, "fk_indice"},
    {TPrefComercial::fk_serieNota, "fk_serieNota"},
    {TPrefComercial::grupoImpressao, "grupoImpressao"},
    {TPrefComercial::avisaItemRepPedVenda, "avisaItemRepPedVenda"},
    {TPrefComercial::prazoEntregaItem, "prazoEntregaItem"},
    {TPrefComercial::prazoEntregaItemEnt, "prazoEntregaItemEnt"},
    {TPrefComercial::calculoOnLinePedidoNota, "calculoOnLinePedidoNota"},
    {TPrefComercial::BloqueardescontoPedidoNota, "BloqueardescontoPedidoNota"},
    {TPrefComercial::TipoImpressaoPedCompra, "TipoImpressaoPedCompra"},
    {TPrefComercial::LayoutMatricPedComp, "LayoutMatricPedComp"},
    {TPrefComercial::LayoutLaseJatoPedComp, "LayoutLaseJatoPedComp"},
    {TPrefComercial::TipoImpressaoPedVenda, "TipoImpressaoPedVenda"},
    {TPrefComercial::LayoutMatricPedVenda, "LayoutMatricPedVenda"},
    {TPrefComercial::LayoutLaseJatoPedVenda, "LayoutLaseJatoPedVenda"},
    {TPrefComercial::TipoImpressaoOrcamento, "TipoImpressaoOrcamento"},
    {TPrefComercial::LayoutMatricOrcamento, "LayoutMatricOrcamento"},
    {TPrefComercial::LayoutLaseJatoOrcamento, "LayoutLaseJatoOrcamento"},
    {TPrefComercial::utilizarLimiteCredito, "utilizarLimiteCredito"},
    {TPrefComercial::deduzComPIS, "deduzComPIS"},
    {TPrefComercial::deduzComCofins, "deduzComCofins"},
    {TPrefComercial::fk_apropFinan_CPag, "fk_apropFinan_CPag"},
    {TPrefComercial::fk_centroCusto, "fk_centroCusto"},
    {TPrefComercial::LayoutImpressaoCotacao, "LayoutImpressaoCotacao"},
    {TPrefComercial::CustoDeduzIcms, "CustoDeduzIcms"},
    {TPrefComercial::CustoDeduzIpi, "CustoDeduzIpi"},
    {TPrefComercial::TipoRateioConhecimentoTransp, "TipoRateioConhecimentoTransp"},
    {TPrefComercial::DeducaoImposto, "DeducaoImposto"},
    {TPrefComercial::ReservaProduto, "ReservaProduto"},
    {TPrefComercial::fk_Transp, "fk_Transp"},
    {TPrefComercial::deduzComCofinsFaturamento, "deduzComCofinsFaturamento"},
    {TPrefComercial::deduzComPisFaturamento, "deduzComPisFaturamento"},
    {TPrefComercial::AlqdeduzPisFaturamento, "AlqdeduzPisFaturamento"},
    {TPrefComercial::AlqdeduzCofinsFaturamento, "AlqdeduzCofinsFaturamento"},
    {TPrefComercial::ProgEntregaPermiteDataInferior, "ProgEntregaPermiteDataInferior"},
    {TPrefComercial::TranspObrigatoria, "TranspObrigatoria"},
    {TPrefComercial::VerificaPrecoMinTabela, "VerificaPrecoMinTabela"},
    {TPrefComercial::VerificaPrecoMaxTabela, "VerificaPrecoMaxTabela"},
    {TPrefComercial::HabilitaNossoNumero, "HabilitaNossoNumero"},
    {TPrefComercial::Fk_SerieNotaSaida, "Fk_SerieNotaSaida"},
    {TPrefComercial::Fk_ApropCTRC, "Fk_ApropCTRC"},
    {TPrefComercial::Fk_ApropFinanCompIPI, "Fk_ApropFinanCompIPI"},
    {TPrefComercial::Fk_FinalidadeRM, "Fk_FinalidadeRM"},
    {TPrefComercial::Fk_CentroCustoRM, "Fk_CentroCustoRM"},
    {TPrefComercial::NrSerieItem, "NrSerieItem"},
    {TPrefComercial::QtdItensNota, "QtdItensNota"},
    {TPrefComercial::Fk_OperNotaEntrada, "Fk_OperNotaEntrada"},
    {TPrefComercial::Fk_OperNotaSaida, "Fk_OperNotaSaida"},
    {TPrefComercial::CertificadoNfe, "CertificadoNfe"},
    {TPrefComercial::AmbienteNFe, "AmbienteNFe"},
    {TPrefComercial::SubstTrib, "SubstTrib"},
    {TPrefComercial::GeraRmPorQtde, "GeraRmPorQtde"},
    {TPrefComercial::TipoDanfe, "TipoDanfe"},
    {TPrefComercial::DeduzPrecoRevenda, "DeduzPrecoRevenda"},
    {TPrefComercial::PathLogoDanfe, "PathLogoDanfe"},
    {TPrefComercial::RecalculaValorUnitario, "RecalculaValorUnitario"},
    {TPrefComercial::TratarPjIsentoPf, "TratarPjIsentoPf"},
    {TPrefComercial::PesoInfAutomatico, "PesoInfAutomatico"},
    {TPrefComercial::GeraRmTodaArvore, "GeraRmTodaArvore"},
    {TPrefComercial::fk_clipdv, "fk_clipdv"},
    {TPrefComercial::fk_opernotapdv, "fk_opernotapdv"},
    {TPrefComercial::mensagempdv, "mensagempdv"},
    {TPrefComercial::BloquearCondicaoPagamento, "BloquearCondicaoPagamento"},
    {TPrefComercial::VolumeInfAutomatico, "VolumeInfAutomatico"},
    {TPrefComercial::ExibirRegistroVendedor, "ExibirRegistroVendedor"},
    {TPrefComercial::ToleranciaCondCustom, "ToleranciaCondCustom"},
    {TPrefComercial::GeraRmItemSemSaldo, "GeraRmItemSemSaldo"},
    {TPrefComercial::GeraProgExcedenteNadata, "GeraProgExcedenteNadata"},
    {TPrefComercial::InformarNumSerieDevol, "InformarNumSerieDevol"},
    {TPrefComercial::DiasToleranciaFisicoFiscal, "DiasToleranciaFisicoFiscal"},
    {TPrefComercial::FinalizarPedidoAberto, "FinalizarPedidoAberto"},
    {TPrefComercial::VersaoNFe, "VersaoNFe"},
    {TPrefComercial::UtilizaCepOnLine, "UtilizaCepOnLine"},
    {TPrefComercial::FinalizarPedCompraAberto, "FinalizarPedCompraAberto"},
    {TPrefComercial::ValorMinimoIR, "ValorMinimoIR"},
    {TPrefComercial::BloqRecFiscalDataAtual, "BloqRecFiscalDataAtual"},
    {TPrefComercial::SempreRenumerarPedido, "SempreRenumerarPedido"},
    {TPrefComercial::MetodoArred, "MetodoArred"},
    {TPrefComercial::OrcAcao, "OrcAcao"},
    {TPrefComercial::OrcValidarPedido, "OrcValidarPedido"},
    {TPrefComercial::OrcValidarNota, "OrcValidarNota"},
    {TPrefComercial::OrcValidarTitulo, "OrcValidarTitulo"},
    {TPrefComercial::ValidarClienteCCusto, "ValidarClienteCCusto"},
    {TPrefComercial::DispensarAcumIR, "DispensarAcumIR"},
    {TPrefComercial::LayoutRPS, "LayoutRPS"},
    {TPrefComercial::TipoPesquisaItem, "TipoPesquisaItem"},
    {TPrefComercial::Fk_LocEstProd, "Fk_LocEstProd"},
    {TPrefComercial::Fk_TabPrecoProd, "Fk_TabPrecoProd"},
    {TPrefComercial::EnviarLinkcomBoleto, "EnviarLinkcomBoleto"},
    {TPrefComercial::UtilizarLimiteCreditoEmpresa, "UtilizarLimiteCreditoEmpresa"},
    {TPrefComercial::ClasFiscalPorEmpresa, "ClasFiscalPorEmpresa"},
    {TPrefComercial::EnviarRPScomBoleto, "EnviarRPScomBoleto"},
    {TPrefComercial::ReqMatOperSaida, "ReqMatOperSaida"},
    {TPrefComercial::PermitirDataAdtoRetroativa, "PermitirDataAdtoRetroativa"},
    {TPrefComercial::UtilizaDescricaoRedNf, "UtilizaDescricaoRedNf"},
    {TPrefComercial::FatorCompetencia, "FatorCompetencia"},
    {TPrefComercial::PesqDescricaoImportXML, "PesqDescricaoImportXML"},
    {TPrefComercial::CriarOPnaLiberacaoPV, "CriarOPnaLiberacaoPV"},
    {TPrefComercial::AnexarBoletosJuntoDanfe, "AnexarBoletosJuntoDanfe"},
    {TPrefComercial::IgnorarImpressaoCheques, "IgnorarImpressaoCheques"},
    {TPrefComercial::HabilitarAdicConjunto, "HabilitarAdicConjunto"},
    {TPrefComercial::PermitirAlterarMedidas, "PermitirAlterarMedidas"},
    {TPrefComercial::Fk_OpFisicaEntrProducao, "Fk_OpFisicaEntrProducao"},
    {TPrefComercial::Fk_OpFisicaSaidaProducao, "Fk_OpFisicaSaidaProducao"},
    {TPrefComercial::Fk_OpFisicaAtendRMprod, "Fk_OpFisicaAtendRMprod"},
    {TPrefComercial::ValorMinimoPCC, "ValorMinimoPCC"},
    {TPrefComercial::UsarCustoMedioEntrAcabado, "UsarCustoMedioEntrAcabado"},
    {TPrefComercial::OPORTGERARPV, "OPORTGERARPV"},
    {TPrefComercial::DispensarAcumPCC, "DispensarAcumPCC"},
    {TPrefComercial::CRECPerdaObrigObservacao, "CRECPerdaObrigObservacao"},
    {TPrefComercial::OPcarregaItens, "OPcarregaItens"},
    {TPrefComercial::OPcarregaEtapas, "OPcarregaEtapas"},
    {TPrefComercial::GerarUmaNFcadaCustom, "GerarUmaNFcadaCustom"},
    {TPrefComercial::Fk_OpFisicaTransfAuto, "Fk_OpFisicaTransfAuto"},
    {TPrefComercial::DiasEntrega, "DiasEntrega"},
    {TPrefComercial::OpPermiteSubProduto, "OpPermiteSubProduto"},
    {TPrefComercial::PercPartilha, "PercPartilha"},
    {TPrefComercial::DeduzIcmsHouverSt, "DeduzIcmsHouverSt"},
    {TPrefComercial::DeduzPisCofinsCusto, "DeduzPisCofinsCusto"},
    {TPrefComercial::ChqTerceiroSimplesCadastro, "ChqTerceiroSimplesCadastro"},
    {TPrefComercial::RecalculaUnitCopiaNF, "RecalculaUnitCopiaNF"},
    {TPrefComercial::BloqPedidoCliBloqueado, "BloqPedidoCliBloqueado"},
    {TPrefComercial::VlrRecMaiorCriaAdto, "VlrRecMaiorCriaAdto"},
    {TPrefComercial::ComissaoFaixaCusto, "ComissaoFaixaCusto"},
    {TPrefComercial::AtualizaTbPrecoCusto, "AtualizaTbPrecoCusto"},
    {TPrefComercial::UsaCest, "UsaCest"},
    {TPrefComercial::HabilitarCampoLicenca, "HabilitarCampoLicenca"},
    {TPrefComercial::MovEstoqueRapidoLaudo, "MovEstoqueRapidoLaudo"},
    {TPrefComercial::GerarPVaoLiberarLaudo, "GerarPVaoLiberarLaudo"},
    {TPrefComercial::UtilizaBaixaRegistro, "UtilizaBaixaRegistro"},
    {TPrefComercial::UTILIZARCODALTERNATIVONFE, "UTILIZARCODALTERNATIVONFE"},
    {TPrefComercial::DeduzComDifal, "DeduzComDifal"},
    {TPrefComercial::DeduzComFundoPobreza, "DeduzComFundoPobreza"},
    {TPrefComercial::BloqueiaDtConstrucao, "BloqueiaDtConstrucao"},
    {TPrefComercial::SomaIpiCusto, "SomaIpiCusto"},
    {TPrefComercial::SzUrl, "SzUrl"},
    {TPrefComercial::SzKey, "SzKey"},
    {TPrefComercial::SzChannel, "SzChannel"},
    {TPrefComercial::SzAgent, "SzAgent"},
    {TPrefComercial::RelAdicionalDanfe, "RelAdicionalDanfe"},
    {TPrefComercial::GeraComissaoAuto, "GeraComissaoAuto"},
    {TPrefComercial::ConsumidorFinalItemConsumo, "ConsumidorFinalItemConsumo"},
};

// The named positions of TPrefComercialComissao, as callers use them.
const TPosition kPrefComercialComissaoPositions[] = {
    {TPrefComercialComissao::pk_preferenciapriorcomissao, "pk_preferenciapriorcomissao"},
    {TPrefComercialComissao::fk_comissaoprior, "fk_comissaoprior"},
    {TPrefComercialComissao::ordem, "ordem"},
};

// The named positions of TEstado, as callers use them.
const TPosition kEstadoPositions[] = {
    {TEstado::Pk_UF, "Pk_UF"},
    {TEstado::Estado, "Estado"},
    {TEstado::AliqInternaIcms, "AliqInternaIcms"},
};

// The named positions of TMunicipio, as callers use them.
const TPosition kMunicipioPositions[] = {
    {TMunicipio::Pk_Municipio, "Pk_Municipio"},
    {TMunicipio::Municipio, "Municipio"},
    {TMunicipio::Fk_UF, "Fk_UF"},
    {TMunicipio::Estado, "Estado"},
    {TMunicipio::aliqIss, "aliqIss"},
};

// The named positions of TVendedor, as callers use them.
const TPosition kVendedorPositions[] = {
    {TVendedor::pk_cliforvend, "pk_cliforvend"},
    {TVendedor::fk_clifor, "fk_clifor"},
    {TVendedor::fk_comissaocondpagto, "fk_comissaocondpagto"},
    {TVendedor::percComissao, "percComissao"},
    {TVendedor::pagtoComissao, "pagtoComissao"},
    {TVendedor::incentivoVenda, "incentivoVenda"},
    {TVendedor::abaterCustoProdutoNaComissao, "abaterCustoProdutoNaComissao"},
};

// The named positions of TPedidoNotaComissaoItem, as callers use them.
const TPosition kPedidoNotaComissaoItemPositions[] = {
    {TPedidoNotaComissaoItem::pk_pedidonotacomissaoitem, "pk_pedidonotacomissaoitem"},
    {TPedidoNotaComissaoItem::fk_pedidonotacomissao, "fk_pedidonotacomissao"},
    {TPedidoNotaComissaoItem::fk_comissaoprior, "fk_comissaoprior"},
    {TPedidoNotaComissaoItem::fk_pedidoItem, "fk_pedidoItem"},
    {TPedidoNotaComissaoItem::percBase, "percBase"},
    {TPedidoNotaComissaoItem::percComissao, "percComissao"},
    {TPedidoNotaComissaoItem::vlrproduto, "vlrproduto"},
    {TPedidoNotaComissaoItem::vlrbase, "vlrbase"},
    {TPedidoNotaComissaoItem::vlrcomissao, "vlrcomissao"},
};

// Returns the first column of the first row as an integer, so it serves both for COUNT(*) queries
// and for reading a generator value with GEN_ID. It assumes the query yields a row.
int CountRows(const QString& sql)
{
    // The unique_ptr takes ownership of the dataset returned by CreateQuery and frees it when the
    // function returns.
    auto query = std::unique_ptr<TKxDataSet>(TKxDataSet::CreateQuery(sql));
    query->Open();
    // Only field 0 is read, so any extra columns in the SELECT are ignored.
    return query->Fields(0)->AsInteger();
}

// Post, apply and commit in one transaction, as every caller saves.
void SaveObject(TBusiness& object)
{
    // The transaction lives only for this call. Commit is the last step, so an exception thrown by
    // Post or ApplyUpdates leaves it uncommitted when the scope ends.
    TKxTransacao transaction(GetDefaultConnection());
    // Post comes first so the record still in edit or insert is in the dataset before the updates
    // are applied.
    object.Post();
    // This also stores the child rows of an object that has them. The commission priorities test
    // counts three rows after saving only the preferences object.
    object.ApplyUpdates(0);
    transaction.Commit();
}

// Google Test constructs a new fixture for each TEST_F, so every test gets its own m_db.
class CoreObjectsTest : public ::testing::Test {
protected:
    // Holds the test database. Tests add their own rows through Execute, which takes a list of SQL
    // statements.
    TKxTestDatabase m_db;
};

// Checks every position table against its class and pins a few raw numbers that matter outside the
// tables.
TEST_F(CoreObjectsTest, PositionConstantsMatchTheColumnLists)
{
    // Each table pairs a position constant with its name spelled out, so a renamed or shifted
    // constant shows up by name.
    ExpectPositions<TEmpresa>(kEmpresaPositions);
    ExpectPositions<TPrefComercial>(kPrefComercialPositions);
    ExpectPositions<TPrefComercialComissao>(kPrefComercialComissaoPositions);
    ExpectPositions<TEstado>(kEstadoPositions);
    ExpectPositions<TMunicipio>(kMunicipioPositions);
    ExpectPositions<TVendedor>(kVendedorPositions);
    ExpectPositions<TPedidoNotaComissaoItem>(kPedidoNotaComissaoItemPositions);
    // Positions that other areas read by number.
    EXPECT_EQ(TPrefComercial::MetodoArred, 97);
    // The pinned numbers equal each entry's one-based place in its table. MetodoArred is the 97th
    // entry of kPrefComercialPositions, PercPartilha the 136th and ConsumidorFinalItemConsumo the
    // 161st and last.
    EXPECT_EQ(TPrefComercial::PercPartilha, 136);
    EXPECT_EQ(TPrefComercial::ConsumidorFinalItemConsumo, 161);
    // LinkNFSePref is the 30th and last entry of kEmpresaPositions, so adding a column before it
    // would change this number.
    EXPECT_EQ(TEmpresa::LinkNFSePref, 30);
}

// Relies on the base rows: company 1 with state SP, preferences with MetodoArred 1, and
// municipality "São Paulo".
TEST_F(CoreObjectsTest, TheBaseCompanyLoadsWithItsPreferencesAndCity)
{
    TEmpresa empresa;
    // LoadByPk returns whether a row with that key was found. ASSERT stops the test here because
    // every later step needs the loaded row.
    ASSERT_TRUE(empresa.LoadByPk(1));
    EXPECT_EQ(empresa.GetFieldAsString(TEmpresa::NomeEmpresa), QStringLiteral("Empresa"));
    EXPECT_EQ(empresa.GetFieldAsString(TEmpresa::fk_uf), QStringLiteral("SP"));

    // The preferences come from the company rather than being created by the test. Their parent is
    // the company, as the next check shows.
    TPrefComercial* pref = empresa.GetPrefComercial();
    ASSERT_NE(pref, nullptr);
    EXPECT_EQ(pref->parent(), &empresa);
    EXPECT_FALSE(pref->IsEmpty());
    EXPECT_EQ(pref->GetFieldAsInteger(TPrefComercial::MetodoArred), 1);
    // A second call returns the same pointer, so the preferences object is created once and reused
    // rather than built anew on each call.
    EXPECT_EQ(empresa.GetPrefComercial(), pref);
    ASSERT_NE(pref->GetComissao(), nullptr);
    // The commission priorities are a child dataset of the preferences, and they are already
    // active once the preferences are loaded, before anything reads them.
    EXPECT_TRUE(pref->GetComissao()->IsChild());
    EXPECT_TRUE(pref->GetComissao()->Active());

    TMunicipio* municipio = empresa.GetMunicipio();
    ASSERT_NE(municipio, nullptr);
    EXPECT_EQ(municipio->GetFieldAsString(TMunicipio::Municipio), QStringLiteral("São Paulo"));
    // The municipality is also handed out once and reused, like the preferences.
    EXPECT_EQ(empresa.GetMunicipio(), municipio);
}

// A company with no preferences key still gets a preferences object, active and empty, instead of
// a null pointer.
TEST_F(CoreObjectsTest, CompanyWithoutPreferencesLoadsKeyZero)
{
    // Fk_Preferencia is left out of the insert, so the company row has no preferences key.
    m_db.Execute({QStringLiteral("INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa) VALUES (2, 'Sem preferências')")});
    TEmpresa empresa;
    ASSERT_TRUE(empresa.LoadByPk(2));
    TPrefComercial* pref = empresa.GetPrefComercial();
    ASSERT_NE(pref, nullptr);
    // Active but empty: the dataset is open and holds no row, so callers may test IsEmpty without
    // checking for null.
    EXPECT_TRUE(pref->Active());
    EXPECT_TRUE(pref->IsEmpty());
    // With no row, the primary key value converts to 0.
    EXPECT_EQ(pref->PKValue().toInt(), 0);
}

// Reloading the owner with another key refreshes the related object it already handed out, keeping
// the same pointer.
TEST_F(CoreObjectsTest, RelatedObjectsFollowAChangedKey)
{
    // Adds preferences 2 with MetodoArred 2 so they can be told apart from preferences 1, whose
    // value is 1, and company 3 that points to them.
    m_db.Execute({
        QStringLiteral("INSERT INTO FATPREFERENCIA (Pk_Preferencia, MetodoArred) VALUES (2, 2)"),
        QStringLiteral("INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa, Fk_Preferencia) VALUES (3, 'Outra', 2)"),
    });
    TEmpresa empresa;
    ASSERT_TRUE(empresa.LoadByPk(1));
    TPrefComercial* pref = empresa.GetPrefComercial();
    // Company 3 is loaded into the same object that held company 1. The pointer taken before is
    // kept on purpose.
    ASSERT_TRUE(empresa.LoadByPk(3));
    EXPECT_EQ(empresa.GetPrefComercial(), pref);
    // A value of 2 shows that the old pointer now holds preferences 2, not preferences 1.
    EXPECT_EQ(pref->GetFieldAsInteger(TPrefComercial::MetodoArred), 2);
}

// GetEstado reloads the state only when the municipality's Fk_UF differs from the state already
// loaded.
TEST_F(CoreObjectsTest, StateOfAMunicipalityIsLoadedOnlyWhenItChanges)
{
    // UPDATE OR INSERT ... MATCHING (Pk_UF) is Firebird syntax. It makes sure an RJ row exists
    // whether or not the base rows already have one.
    m_db.Execute({QStringLiteral(
        "UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado) VALUES ('RJ', 'Rio de Janeiro') MATCHING (Pk_UF)")});
    TMunicipio municipio;
    // Municipality 1 is a base row whose Fk_UF is SP, with state name "São Paulo" and
    // AliqInternaIcms 18.
    ASSERT_TRUE(municipio.LoadByPk(1));
    TEstado* estado = municipio.GetEstado();
    ASSERT_NE(estado, nullptr);
    EXPECT_EQ(estado->GetFieldAsString(TEstado::Estado), QStringLiteral("São Paulo"));
    EXPECT_EQ(estado->GetFieldAsInteger(TEstado::AliqInternaIcms), 18);

    // A second call does not reload: a change in the database is not seen.
    m_db.Execute({QStringLiteral("UPDATE ALLUF SET Estado = 'Alterado' WHERE Pk_UF = 'SP'")});
    // Same pointer and the old name "São Paulo" prove that GetEstado did not query again while
    // Fk_UF stayed SP.
    EXPECT_EQ(municipio.GetEstado(), estado);
    EXPECT_EQ(estado->GetFieldAsString(TEstado::Estado), QStringLiteral("São Paulo"));

    // Another state in the municipality's row: the same object, reloaded.
    municipio.SetFieldAsString(TMunicipio::Fk_UF, QStringLiteral("RJ"));
    // The key was changed only in memory and never saved, yet the next GetEstado loads RJ into the
    // same object. The check compares against the field value, not against a saved row.
    EXPECT_EQ(municipio.GetEstado(), estado);
    EXPECT_EQ(estado->GetFieldAsString(TEstado::Estado), QStringLiteral("Rio de Janeiro"));
}

// Integer keys are filled in on Append, and defaults set there survive a save and reload.
TEST_F(CoreObjectsTest, NewSellerStartsWithoutCommissionAndAGeneratedKey)
{
    TVendedor vendedor;
    // No row has key -1, so the load reports false. The test goes on to Append a new row into this
    // object.
    ASSERT_FALSE(vendedor.LoadByPk(-1));
    vendedor.Append();
    // Append puts the default "5" into pagtoComissao before the caller sets anything. The test
    // never sets it, and it is read back at the end.
    EXPECT_EQ(vendedor.GetFieldAsString(TVendedor::pagtoComissao), QStringLiteral("5"));
    // The key is read right after Append, before the save, so it is generated on Append and not by
    // the database on insert.
    const int key = vendedor.GetFieldAsInteger(TVendedor::pk_cliforvend);
    EXPECT_GT(key, 0);
    vendedor.SetFieldAsInteger(TVendedor::fk_clifor, 77);
    vendedor.SetFieldDecimal(TVendedor::percComissao, 2.5);
    // Only fk_clifor and percComissao are set by the test. Every other column keeps what Append
    // put there.
    SaveObject(vendedor);

    // GEN_ID with increment 0 reads the current value of the FATCLIFORVEND generator without
    // advancing it. Equality shows the new key came from that generator and that nothing advanced
    // it afterwards.
    EXPECT_EQ(CountRows(QStringLiteral("SELECT GEN_ID(FATCLIFORVEND, 0) FROM RDB$DATABASE")), key);
    TVendedor lido;
    // A second object reads the row back from the database, so the checks below do not see values
    // cached in vendedor.
    ASSERT_TRUE(lido.LoadByPk(key));
    EXPECT_EQ(lido.GetFieldAsInteger(TVendedor::fk_clifor), 77);
    EXPECT_DOUBLE_EQ(lido.GetFieldAsFloat(TVendedor::percComissao), 2.5);
    // The default set on Append was stored, not only shown in memory.
    EXPECT_EQ(lido.GetFieldAsString(TVendedor::pagtoComissao), QStringLiteral("5"));
}

// Child rows appended to the preferences' commission dataset are saved with the parent and read
// back sorted by ordem.
TEST_F(CoreObjectsTest, PreferencesSaveTheirCommissionPrioritiesInOrder)
{
    TPrefComercial pref;
    ASSERT_TRUE(pref.LoadByPk(1));
    TPrefComercialComissao* comissao = pref.GetComissao();
    // Preferences 1 start with no priorities, so the count of 3 below is exactly the rows appended
    // here.
    ASSERT_TRUE(comissao->IsEmpty());
    // The pairs are (fk_comissaoprior, ordem). They are appended out of ordem order, 2, 1, 3, so
    // the read back can show the sort.
    for (const auto& [prior, ordem] : {std::pair{30, 2}, std::pair{10, 1}, std::pair{20, 3}}) {
        comissao->Append();
        comissao->SetFieldAsInteger(TPrefComercialComissao::fk_comissaoprior, prior);
        comissao->SetFieldAsInteger(TPrefComercialComissao::ordem, ordem);
        // Each Post closes one child row in memory. Nothing reaches the database until the parent
        // is saved.
        comissao->Post();
    }
    // Changes a parent field too, so the reload can check that parent and children are saved by
    // the same SaveObject call.
    pref.SetFieldAsString(TPrefComercial::VersaoNFe, QStringLiteral("vm40"));
    // Only the parent is saved. The three child rows go with it.
    SaveObject(pref);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM FATPREFERENCIAPRIORCOMISSAO WHERE FK_Preferencia = 1")),
              3);

    TPrefComercial lido;
    // Reloading into a new object reads the children from the database instead of from the rows
    // appended above.
    ASSERT_TRUE(lido.LoadByPk(1));
    EXPECT_EQ(lido.GetFieldAsString(TPrefComercial::VersaoNFe), QStringLiteral("vm40"));
    QList<int> priors;
    // GetComissao is called on every step of the walk, which works because it returns the same
    // child object each time.
    for (lido.GetComissao()->First(); !lido.GetComissao()->Eof(); lido.GetComissao()->Next())
        priors << lido.GetComissao()->GetFieldAsInteger(TPrefComercialComissao::fk_comissaoprior);
    // Sorted by ordem: ordem 1 holds prior 10, ordem 2 holds 30 and ordem 3 holds 20, giving 10,
    // 30, 20 rather than the append order 30, 10, 20.
    EXPECT_EQ(priors, (QList<int>{10, 30, 20}));
}

// Percent and money fields of a new commission item survive a save and reload.
TEST_F(CoreObjectsTest, CommissionItemKeepsItsAmounts)
{
    TPedidoNotaComissaoItem item;
    // Unlike the seller test, the false result of loading key -1 is not checked. The call is only
    // there before Append.
    item.LoadByPk(-1);
    item.Append();
    // As with the seller, the key is generated on Append and must be positive.
    const int key = item.GetFieldAsInteger(TPedidoNotaComissaoItem::pk_pedidonotacomissaoitem);
    EXPECT_GT(key, 0);
    item.SetFieldAsInteger(TPedidoNotaComissaoItem::fk_pedidonotacomissao, 5);
    item.SetFieldDecimal(TPedidoNotaComissaoItem::percComissao, 3.5);
    // Money fields use SetFieldMoney, and the percent field uses SetFieldDecimal.
    item.SetFieldMoney(TPedidoNotaComissaoItem::vlrbase, 1234.56);
    item.SetFieldMoney(TPedidoNotaComissaoItem::vlrcomissao, 43.21);
    // fk_pedidoItem and fk_comissaoprior are never set, so the save succeeds without them.
    SaveObject(item);

    TPedidoNotaComissaoItem lido;
    ASSERT_TRUE(lido.LoadByPk(key));
    EXPECT_EQ(lido.GetFieldAsInteger(TPedidoNotaComissaoItem::fk_pedidonotacomissao), 5);
    // The money value is compared exactly as a TKxDecimal rather than as a floating point number.
    EXPECT_EQ(lido.GetFieldAsCurrency(TPedidoNotaComissaoItem::vlrbase), TKxDecimal(12345600, 4));
    // The same kind of field can also be read as a double through GetFieldCurrencyAsFloat.
    EXPECT_DOUBLE_EQ(lido.GetFieldCurrencyAsFloat(TPedidoNotaComissaoItem::vlrcomissao), 43.21);
    EXPECT_DOUBLE_EQ(lido.GetFieldAsFloat(TPedidoNotaComissaoItem::percComissao), 3.5);
}

// Edits to an existing company row and a new state row with a text key are saved and found again
// in the database.
TEST_F(CoreObjectsTest, CompanyAndStateSaveThroughTheirPositions)
{
    TEmpresa empresa;
    ASSERT_TRUE(empresa.LoadByPk(1));
    empresa.SetFieldAsString(TEmpresa::CNPJ, QStringLiteral("11222333000181"));
    // The count query below expects this boolean stored as the text '1'.
    empresa.SetFieldAsBoolean(TEmpresa::optanteSimples, true);
    SaveObject(empresa);
    // The query matches both columns, so a count of 1 shows that both edits reached the same row
    // of company 1.
    EXPECT_EQ(CountRows(QStringLiteral(
                  "SELECT COUNT(*) FROM ALLEMPRESAS WHERE CNPJ = '11222333000181' AND optanteSimples = '1'")),
              1);

    // The base rows hold the 27 states: "EX" (abroad) is none of them.
    TEstado estado;
    // The load result is not used. IsEmpty is checked instead to show there is no EX row.
    estado.LoadByPk(QStringLiteral("EX"));
    ASSERT_TRUE(estado.IsEmpty());
    estado.Append();
    // The state key is text and the test sets it itself after Append. The integer keys in the
    // tests above came from Append.
    estado.SetFieldAsString(TEstado::Pk_UF, QStringLiteral("EX"));
    estado.SetFieldAsString(TEstado::Estado, QStringLiteral("Exterior"));
    estado.SetFieldDecimal(TEstado::AliqInternaIcms, 18);
    // SetFieldDecimal takes the whole number 18 for AliqInternaIcms, the same value as the base SP
    // row.
    SaveObject(estado);
    TEstado lido;
    // Loading by the text key "EX" must now find the row that was just saved.
    ASSERT_TRUE(lido.LoadByPk(QStringLiteral("EX")));
    EXPECT_EQ(lido.GetFieldAsString(TEstado::Estado), QStringLiteral("Exterior"));
}

} // namespace
