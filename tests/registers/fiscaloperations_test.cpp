#include "classeicms.h"
#include "classeicmsaliq.h"
#include "classeicmsorigdest.h"
#include "fatcfop.h"
#include "formulafiscal.h"
#include "menscfop.h"
#include "operfisica.h"
#include "operfisicaestoque.h"
#include "opernota.h"
#include "sittributaria.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "testdatabase.h"
#include "positions.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const TPosition kClasseIcmsPositions[] = {
    {TClasseIcms::pk_ClasseIcms, "pk_ClasseIcms"},
    {TClasseIcms::reducaoentrada, "reducaoentrada"},
    {TClasseIcms::reducaosaida, "reducaosaida"},
};

const TPosition kClasseIcmsAliqPositions[] = {
    {TClasseIcmsAliq::pk_ClasseIcmsAliq, "pk_ClasseIcmsAliq"},
    {TClasseIcmsAliq::fk_uf, "fk_uf"},
    {TClasseIcmsAliq::aliqicms, "aliqicms"},
    {TClasseIcmsAliq::cst2digito, "cst2digito"},
    {TClasseIcmsAliq::aliqreducao, "aliqreducao"},
    {TClasseIcmsAliq::AliqDif, "AliqDif"},
    {TClasseIcmsAliq::AliqInternaIcms, "AliqInternaIcms"},
};

const TPosition kClasseIcmsOrigDestPositions[] = {
    {TClasseIcmsOrigDest::pk_ClasseIcmsOrigDest, "pk_ClasseIcmsOrigDest"},
    {TClasseIcmsOrigDest::fk_uforigem, "fk_uforigem"},
    {TClasseIcmsOrigDest::fk_ufdestino, "fk_ufdestino"},
    {TClasseIcmsOrigDest::aliqorigem, "aliqorigem"},
    {TClasseIcmsOrigDest::aliqdestino, "aliqdestino"},
    {TClasseIcmsOrigDest::cst_segdig, "cst_segdig"},
    {TClasseIcmsOrigDest::cst_primdig, "cst_primdig"},
    {TClasseIcmsOrigDest::aliqreducao, "aliqreducao"},
    {TClasseIcmsOrigDest::AliqDif, "AliqDif"},
};

// Written out by hand, not from the class's own list, so a slip in that list shows.
const TPosition kOperNotaPositions[] = {
    {TOperNota::pk_operNota, "pk_operNota"},
    {TOperNota::descricao, "descricao"},
    {TOperNota::sentido, "sentido"},
    {TOperNota::geraFinanceiro, "geraFinanceiro"},
    {TOperNota::consignacao, "consignacao"},
    {TOperNota::devolucao, "devolucao"},
    {TOperNota::beneficiamento, "beneficiamento"},
    {TOperNota::entregaFutura, "entregaFutura"},
    {TOperNota::complICMS, "complICMS"},
    {TOperNota::complIPI, "complIPI"},
    {TOperNota::complFrete, "complFrete"},
    {TOperNota::complDespesa, "complDespesa"},
    {TOperNota::analiseCredito, "analiseCredito"},
    {TOperNota::operacaoBenef, "operacaoBenef"},
    {TOperNota::servico, "servico"},
    {TOperNota::compra, "compra"},
    {TOperNota::venda, "venda"},
    {TOperNota::Demonstracao, "Demonstracao"},
    {TOperNota::Transferencia, "Transferencia"},
    {TOperNota::ConhecimentoTransporte, "ConhecimentoTransporte"},
    {TOperNota::AutoFiscalPadrao, "AutoFiscalPadrao"},
    {TOperNota::NOTAIMPORTACAO, "NOTAIMPORTACAO"},
    {TOperNota::Fk_Processo, "Fk_Processo"},
    {TOperNota::NFeAjuste, "NFeAjuste"},
    {TOperNota::Fk_Empresa, "Fk_Empresa"},
    {TOperNota::Exportacao, "Exportacao"},
    {TOperNota::SatCFe, "SatCFe"},
};

const TPosition kFormulaFiscalPositions[] = {
    {TFormulaFiscal::pk_macro, "pk_macro"},
    {TFormulaFiscal::fk_apropFinan, "fk_apropFinan"},
    {TFormulaFiscal::entrada, "entrada"},
    {TFormulaFiscal::saida, "saida"},
    {TFormulaFiscal::macroAtiva, "macroAtiva"},
    {TFormulaFiscal::benef, "benef"},
    {TFormulaFiscal::consig, "consig"},
    {TFormulaFiscal::controleInterno, "controleInterno"},
    {TFormulaFiscal::analiseCredito, "analiseCredito"},
    {TFormulaFiscal::devolucao, "devolucao"},
    {TFormulaFiscal::entregaFutura, "entregaFutura"},
    {TFormulaFiscal::movimentaEstoque, "movimentaEstoque"},
    {TFormulaFiscal::fk_classeicms, "fk_classeicms"},
    {TFormulaFiscal::fk_cfopext, "fk_cfopext"},
    {TFormulaFiscal::fk_cfopest, "fk_cfopest"},
    {TFormulaFiscal::fk_cfopfora, "fk_cfopfora"},
    {TFormulaFiscal::aliqinss, "aliqinss"},
    {TFormulaFiscal::reducaoinss, "reducaoinss"},
    {TFormulaFiscal::aliqirrf, "aliqirrf"},
    {TFormulaFiscal::pis, "pis"},
    {TFormulaFiscal::cofins, "cofins"},
    {TFormulaFiscal::contsocial, "contsocial"},
    {TFormulaFiscal::fk_macroDevolucao, "fk_macroDevolucao"},
    {TFormulaFiscal::fk_operFisica, "fk_operFisica"},
    {TFormulaFiscal::geraFinanceiro, "geraFinanceiro"},
    {TFormulaFiscal::fk_sitTributaria, "fk_sitTributaria"},
    {TFormulaFiscal::aliqiss, "aliqiss"},
    {TFormulaFiscal::fk_mensPadrao, "fk_mensPadrao"},
    {TFormulaFiscal::calculaImposto, "calculaImposto"},
    {TFormulaFiscal::icmsservico, "icmsservico"},
    {TFormulaFiscal::ipibaseicms, "ipibaseicms"},
    {TFormulaFiscal::fk_centroCusto, "fk_centroCusto"},
    {TFormulaFiscal::calcrepassezfm, "calcrepassezfm"},
    {TFormulaFiscal::baseicmsemdobro, "baseicmsemdobro"},
    {TFormulaFiscal::issRetido, "issRetido"},
    {TFormulaFiscal::fk_macroRemessa, "fk_macroRemessa"},
    {TFormulaFiscal::fk_macroServico, "fk_macroServico"},
    {TFormulaFiscal::fk_MacroTransf, "fk_MacroTransf"},
    {TFormulaFiscal::Fk_CfopEstSubst, "Fk_CfopEstSubst"},
    {TFormulaFiscal::Fk_CfopForaSubst, "Fk_CfopForaSubst"},
    {TFormulaFiscal::Fk_SitTributariaSubst, "Fk_SitTributariaSubst"},
    {TFormulaFiscal::Fk_SitTribCofins, "Fk_SitTribCofins"},
    {TFormulaFiscal::Fk_SitTribPis, "Fk_SitTribPis"},
    {TFormulaFiscal::Fk_CSOSN, "Fk_CSOSN"},
    {TFormulaFiscal::Totalizador, "Totalizador"},
    {TFormulaFiscal::LocalPrestacao, "LocalPrestacao"},
    {TFormulaFiscal::Fk_SitTribIpi, "Fk_SitTribIpi"},
    {TFormulaFiscal::DeduzIcmsBasePisCofins, "DeduzIcmsBasePisCofins"},
    {TFormulaFiscal::DescontoBaseIcms, "DescontoBaseIcms"},
    {TFormulaFiscal::GeraPartilhaIcms, "GeraPartilhaIcms"},
    {TFormulaFiscal::Conv522017, "Conv522017"},
    {TFormulaFiscal::TipoCalcFCP, "TipoCalcFCP"},
    {TFormulaFiscal::CodBenefFiscal, "CodBenefFiscal"},
    {TFormulaFiscal::Conv932015, "Conv932015"},
    {TFormulaFiscal::PisDestac, "PisDestac"},
    {TFormulaFiscal::CofinsDestac, "CofinsDestac"},
};

const TPosition kSitTributariaPositions[] = {
    {TSitTributaria::pk_sitTributaria, "pk_sitTributaria"},
    {TSitTributaria::descricao, "descricao"},
    {TSitTributaria::calcIcms, "calcIcms"},
    {TSitTributaria::calcIpi, "calcIpi"},
    {TSitTributaria::calcIss, "calcIss"},
    {TSitTributaria::outrosIcms, "outrosIcms"},
    {TSitTributaria::outrosIpi, "outrosIpi"},
    {TSitTributaria::IcmsStRet, "IcmsStRet"},
    {TSitTributaria::IcmsDiferido, "IcmsDiferido"},
    {TSitTributaria::MotivoDesIcms, "MotivoDesIcms"},
};

const TPosition kFatCfopPositions[] = {
    {TFatCfop::pk_Cfop, "pk_Cfop"},
    {TFatCfop::descricao, "descricao"},
    {TFatCfop::servico, "servico"},
    {TFatCfop::atualizaPrecoCompra, "atualizaPrecoCompra"},
    {TFatCfop::atualizaPrecoCusto, "atualizaPrecoCusto"},
    {TFatCfop::calcComissao, "calcComissao"},
    {TFatCfop::opercompravenda, "opercompravenda"},
    {TFatCfop::atualizaPrecoMedio, "atualizaPrecoMedio"},
};

const TPosition kMensCfopPositions[] = {
    {TMensCfop::pk_mensCfop, "pk_mensCfop"},
    {TMensCfop::fk_mensPadrao, "fk_mensPadrao"},
    {TMensCfop::fk_cfop, "fk_cfop"},
    {TMensCfop::fk_sitTributaria, "fk_sitTributaria"},
    {TMensCfop::fk_ufOrigem, "fk_ufOrigem"},
    {TMensCfop::fk_ufDestino, "fk_ufDestino"},
};

const TPosition kOperFisicaPositions[] = {
    {TOperFisica::pk_operFisica, "pk_operFisica"},
    {TOperFisica::descricao, "descricao"},
    {TOperFisica::fk_empresas, "fk_empresas"},
};

const TPosition kOperFisicaEstoquePositions[] = {
    {TOperFisicaEstoque::pk_operFisicaAdj, "pk_operFisicaAdj"},
    {TOperFisicaEstoque::fk_operFisica, "fk_operFisica"},
    {TOperFisicaEstoque::fk_localEstoque, "fk_localEstoque"},
    {TOperFisicaEstoque::tipoLancamento, "tipoLancamento"},
    {TOperFisicaEstoque::tipoBaixa, "tipoBaixa"},
};

void SaveObject(TBusiness& object)
{
    TKxTransacao transaction(GetDefaultConnection());
    object.Post();
    object.ApplyUpdates(0);
    transaction.Commit();
}

TKxDecimal Money(double value)
{
    return TKxDecimal::FromDouble(value, 4);
}

class FiscalOperationsTest : public ::testing::Test {
protected:
    TKxTestDatabase m_db;
};

TEST_F(FiscalOperationsTest, PositionConstantsMatchTheColumnLists)
{
    ExpectPositions<TClasseIcms>(kClasseIcmsPositions);
    ExpectPositions<TClasseIcmsAliq>(kClasseIcmsAliqPositions);
    ExpectPositions<TClasseIcmsOrigDest>(kClasseIcmsOrigDestPositions);
    ExpectPositions<TOperNota>(kOperNotaPositions);
    ExpectPositions<TFormulaFiscal>(kFormulaFiscalPositions);
    ExpectPositions<TSitTributaria>(kSitTributariaPositions);
    ExpectPositions<TFatCfop>(kFatCfopPositions);
    ExpectPositions<TMensCfop>(kMensCfopPositions);
    ExpectPositions<TOperFisica>(kOperFisicaPositions);
    ExpectPositions<TOperFisicaEstoque>(kOperFisicaEstoquePositions);
    // Positions the tax engine and the documents read by number.
    EXPECT_EQ(TFormulaFiscal::fk_classeicms, 13);
    EXPECT_EQ(TFormulaFiscal::fk_sitTributaria, 26);
    EXPECT_EQ(TFormulaFiscal::CofinsDestac, 56);
    EXPECT_EQ(TOperNota::AutoFiscalPadrao, 21);
    EXPECT_EQ(TOperNota::SatCFe, 27);
}

// A class with rate rows for SP and RJ and one exception SP→RJ for goods of origin "1".
class ClasseIcmsTest : public FiscalOperationsTest {
protected:
    void SetUp() override
    {
        m_db.Execute({
            QStringLiteral("INSERT INTO FATCLASSEICMS (PK_ClasseIcms, Descricao, ReducaoEntrada, ReducaoSaida) "
                           "VALUES (1, 'GERAL', '0', '1')"),
            QStringLiteral("INSERT INTO FATCLASSEICMSALIQ (PK_ClasseIcmsAliq, FK_ClasseIcms, FK_UF, AliqIcms, "
                           "Cst2Digito, AliqReducao, AliqDif, AliqInternaIcms) VALUES (10, 1, 'SP', 18, '00', 0, 0, 18)"),
            QStringLiteral("INSERT INTO FATCLASSEICMSALIQ (PK_ClasseIcmsAliq, FK_ClasseIcms, FK_UF, AliqIcms, "
                           "Cst2Digito, AliqReducao, AliqDif, AliqInternaIcms) "
                           "VALUES (11, 1, 'RJ', 12, '20', 33.3333, 2.5, 20)"),
            QStringLiteral("INSERT INTO FATCLASSEICMSORIGDEST (PK_ClasseIcmsOrigDest, FK_ClasseIcms, FK_UFOrigem, "
                           "FK_UFDestino, AliqOrigem, AliqDestino, CST_SegDig, CST_PrimDig, AliqReducao, AliqDif) "
                           "VALUES (20, 1, 'SP', 'RJ', 18, 4, '90', '1', 10, 1.25)"),
            // Another class's rows must never be found through class 1.
            QStringLiteral("INSERT INTO FATCLASSEICMS (PK_ClasseIcms, Descricao) VALUES (2, 'OUTRA')"),
            QStringLiteral("INSERT INTO FATCLASSEICMSALIQ (PK_ClasseIcmsAliq, FK_ClasseIcms, FK_UF, AliqIcms, "
                           "Cst2Digito) VALUES (30, 2, 'MG', 7, '00')"),
        });
    }
};

struct TResolucaoCase {
    const char* Name;
    const char* Origem;
    const char* Destino;
    const char* OrigemMercadoria;
    bool Encontrado;
    double Aliquota;
    double Reducao;
    const char* Cst;
    double Diferimento;
    int PkExcecao;
    int PkAliquota;
};

// Not found leaves the caller's values: 99 / 1 / "XX" / 5 as set before the call.
const TResolucaoCase kResolucaoCases[] = {
    {"excecao da rota e origem vence a linha do destino", "SP", "RJ", "1", true, 4, 10, "90", 1.25, 20, 0},
    {"outra origem da mercadoria usa a linha do destino", "SP", "RJ", "0", true, 12, 33.3333, "20", 2.5, 0, 11},
    {"rota inversa nao usa a excecao", "RJ", "SP", "1", true, 18, 0, "00", 0, 0, 10},
    {"estado sem linha nao encontra", "SP", "MG", "0", false, 99, 1, "XX", 5, 0, 0},
    {"estados em minusculas", "sp", "rj", "1", true, 4, 10, "90", 1.25, 20, 0},
    {"destino em minusculas acha a linha", "RJ", "sp", "0", true, 18, 0, "00", 0, 0, 10},
    {"espacos em volta dos estados", " SP ", "RJ ", "0", true, 12, 33.3333, "20", 2.5, 0, 11},
};

TEST_F(ClasseIcmsTest, ResolutionTakesTheExceptionFirstThenTheDestinationRow)
{
    TClasseIcms classe;
    ASSERT_TRUE(classe.LoadByPk(1));
    ASSERT_EQ(classe.GetAliquotas()->RecordCount(), 2);
    ASSERT_EQ(classe.GetExcessoes()->RecordCount(), 1);
    for (const TResolucaoCase& c : kResolucaoCases) {
        SCOPED_TRACE(c.Name);
        TClasseICMSInfo info;
        info.Aliquota = Money(99);
        info.Reducao = Money(1);
        info.Cst = QStringLiteral("XX");
        info.Diferimento = Money(5);
        info.PkClasseIcmsAliq = 77;  // a stale answer from an earlier call is not kept
        const bool found = classe.GetClasseICMSInfo(QString::fromUtf8(c.Origem), QString::fromUtf8(c.Destino), info,
                                                    QString::fromUtf8(c.OrigemMercadoria));
        EXPECT_EQ(found, c.Encontrado);
        EXPECT_EQ(info.Encontrado, c.Encontrado);
        EXPECT_EQ(info.Aliquota, Money(c.Aliquota)) << info.Aliquota.ToString().toStdString();
        EXPECT_EQ(info.Reducao, Money(c.Reducao)) << info.Reducao.ToString().toStdString();
        EXPECT_EQ(info.Cst, QString::fromUtf8(c.Cst));
        EXPECT_EQ(info.Diferimento, Money(c.Diferimento));
        EXPECT_EQ(info.PkClasseIcmsOrigDest, c.PkExcecao);
        EXPECT_EQ(info.PkClasseIcmsAliq, c.PkAliquota);
        if (c.PkAliquota != 0) {
            // The interstate sharing reads the matched row through the child's cursor.
            TClasseIcmsAliq* aliquotas = classe.GetAliquotas();
            EXPECT_EQ(aliquotas->GetFieldAsInteger(TClasseIcmsAliq::pk_ClasseIcmsAliq), c.PkAliquota);
            EXPECT_EQ(aliquotas->GetFieldAsString(TClasseIcmsAliq::fk_uf),
                      QString::fromUtf8(c.Destino).trimmed().toUpper());
        }
    }
}

TEST_F(ClasseIcmsTest, AnExceptionOrAMissRowLeavesTheRatesCursorWhereItStood)
{
    TClasseIcms classe;
    ASSERT_TRUE(classe.LoadByPk(1));
    TClasseICMSInfo info;
    ASSERT_TRUE(classe.GetClasseICMSInfo(QStringLiteral("SP"), QStringLiteral("RJ"), info, QStringLiteral("0")));
    ASSERT_EQ(classe.GetAliquotas()->GetFieldAsString(TClasseIcmsAliq::fk_uf), QStringLiteral("RJ"));

    ASSERT_TRUE(classe.GetClasseICMSInfo(QStringLiteral("SP"), QStringLiteral("RJ"), info, QStringLiteral("1")));
    EXPECT_EQ(classe.GetAliquotas()->GetFieldAsString(TClasseIcmsAliq::fk_uf), QStringLiteral("RJ"));
    EXPECT_FALSE(classe.GetClasseICMSInfo(QStringLiteral("SP"), QStringLiteral("AM"), info, QStringLiteral("0")));
    EXPECT_EQ(classe.GetAliquotas()->GetFieldAsString(TClasseIcmsAliq::fk_uf), QStringLiteral("RJ"));
    EXPECT_DOUBLE_EQ(classe.GetAliquotas()->GetFieldCurrencyAsFloat(TClasseIcmsAliq::AliqInternaIcms), 20);
}

TEST_F(ClasseIcmsTest, UnknownOrEmptyClassFindsNothing)
{
    TClasseIcms classe;
    EXPECT_FALSE(classe.LoadByPk(999));
    TClasseICMSInfo info;
    info.Aliquota = Money(7);
    EXPECT_FALSE(classe.GetClasseICMSInfo(QStringLiteral("SP"), QStringLiteral("SP"), info, QStringLiteral("0")));
    EXPECT_FALSE(info.Encontrado);
    EXPECT_EQ(info.Aliquota, Money(7));

    // A class whose rows belong to another class: MG exists only under class 2.
    ASSERT_TRUE(classe.LoadByPk(1));
    EXPECT_FALSE(classe.GetClasseICMSInfo(QStringLiteral("SP"), QStringLiteral("MG"), info, QStringLiteral("0")));
    ASSERT_TRUE(classe.LoadByPk(2));
    EXPECT_TRUE(classe.GetClasseICMSInfo(QStringLiteral("SP"), QStringLiteral("MG"), info, QStringLiteral("0")));
    EXPECT_EQ(info.Aliquota, Money(7));
    EXPECT_FALSE(classe.GetClasseICMSInfo(QStringLiteral("SP"), QStringLiteral("RJ"), info, QStringLiteral("1")));
}

TEST_F(FiscalOperationsTest, ClassSavedWithItsRowsResolvesAfterReload)
{
    int key = 0;
    {
        TClasseIcms classe;
        ASSERT_FALSE(classe.LoadByPk(-1));
        classe.Append();
        key = classe.GetFieldAsInteger(TClasseIcms::pk_ClasseIcms);
        ASSERT_GT(key, 0);
        classe.SetFieldAsBoolean(TClasseIcms::reducaosaida, true);
        TClasseIcmsAliq* aliquotas = classe.GetAliquotas();
        aliquotas->Append();
        aliquotas->SetFieldAsString(TClasseIcmsAliq::fk_uf, QStringLiteral("PR"));
        aliquotas->SetFieldAsCurrency(TClasseIcmsAliq::aliqicms, 12);
        aliquotas->SetFieldAsString(TClasseIcmsAliq::cst2digito, QStringLiteral("00"));
        aliquotas->Post();
        TClasseIcmsOrigDest* excessoes = classe.GetExcessoes();
        excessoes->Append();
        excessoes->SetFieldAsString(TClasseIcmsOrigDest::fk_uforigem, QStringLiteral("SP"));
        excessoes->SetFieldAsString(TClasseIcmsOrigDest::fk_ufdestino, QStringLiteral("PR"));
        excessoes->SetFieldAsString(TClasseIcmsOrigDest::cst_primdig, QStringLiteral("2"));
        excessoes->SetFieldAsCurrency(TClasseIcmsOrigDest::aliqdestino, 4);
        excessoes->SetFieldAsString(TClasseIcmsOrigDest::cst_segdig, QStringLiteral("00"));
        excessoes->Post();
        SaveObject(classe);
    }
    TClasseIcms lida;
    ASSERT_TRUE(lida.LoadByPk(key));
    EXPECT_TRUE(lida.GetFieldAsBoolean(TClasseIcms::reducaosaida));
    TClasseICMSInfo info;
    ASSERT_TRUE(lida.GetClasseICMSInfo(QStringLiteral("SP"), QStringLiteral("PR"), info, QStringLiteral("2")));
    EXPECT_EQ(info.Aliquota, Money(4));
    ASSERT_TRUE(lida.GetClasseICMSInfo(QStringLiteral("SP"), QStringLiteral("PR"), info, QStringLiteral("0")));
    EXPECT_EQ(info.Aliquota, Money(12));
    EXPECT_EQ(info.PkClasseIcmsAliq, lida.GetAliquotas()->GetFieldAsInteger(TClasseIcmsAliq::pk_ClasseIcmsAliq));
}

TEST_F(ClasseIcmsTest, FormulaReachesItsClassAndTaxSituationFollowingTheKeys)
{
    m_db.Execute({
        QStringLiteral("UPDATE OR INSERT INTO FATSITTRIBUTARIA (PK_SitTributaria, Descricao, CalcIcms, MotivoDesIcms) "
                       "VALUES ('000', 'TRIBUTADA', '1', 0) MATCHING (PK_SITTRIBUTARIA)"),
        QStringLiteral("UPDATE OR INSERT INTO FATSITTRIBUTARIA (PK_SitTributaria, Descricao, CalcIcms, MotivoDesIcms) "
                       "VALUES ('040', 'ISENTA', '0', 7) MATCHING (PK_SITTRIBUTARIA)"),
        QStringLiteral("INSERT INTO FATMACRO (PK_Macro, Descricao, Fk_ClasseIcms, Fk_SitTributaria, UsoConsumo) "
                       "VALUES ('5102000001', 'VENDA', 1, '000', '1')"),
        QStringLiteral("INSERT INTO FATMACRO (PK_Macro, Descricao, Fk_ClasseIcms, Fk_SitTributaria, UsoConsumo) "
                       "VALUES ('5102000002', 'REVENDA', NULL, '040', '0')"),
    });
    TFormulaFiscal formula;
    ASSERT_TRUE(formula.LoadByPk(QStringLiteral("5102000001")));
    EXPECT_TRUE(formula.GetUsoConsumo());
    TClasseIcms* classe = formula.GetClasseIcms();
    ASSERT_NE(classe, nullptr);
    EXPECT_EQ(classe->GetFieldAsInteger(TClasseIcms::pk_ClasseIcms), 1);
    EXPECT_EQ(formula.GetClasseIcms(), classe);
    TSitTributaria* situacao = formula.GetSitTributaria();
    ASSERT_NE(situacao, nullptr);
    EXPECT_TRUE(situacao->GetFieldAsBoolean(TSitTributaria::calcIcms));

    // Another formula in the same object: no class, and the same situation object reloaded.
    ASSERT_TRUE(formula.LoadByPk(QStringLiteral("5102000002")));
    EXPECT_FALSE(formula.GetUsoConsumo());
    EXPECT_EQ(formula.GetClasseIcms(), nullptr);
    EXPECT_EQ(formula.GetSitTributaria(), situacao);
    EXPECT_EQ(situacao->GetFieldAsString(TSitTributaria::pk_sitTributaria), QStringLiteral("040"));
    EXPECT_EQ(situacao->GetFieldAsInteger(TSitTributaria::MotivoDesIcms), 7);

    // A class key typed into the row is followed without reloading the formula.
    formula.SetFieldAsInteger(TFormulaFiscal::fk_classeicms, 2);
    ASSERT_NE(formula.GetClasseIcms(), nullptr);
    EXPECT_EQ(formula.GetClasseIcms()->GetFieldAsInteger(TClasseIcms::pk_ClasseIcms), 2);
    formula.SetFieldAsString(TFormulaFiscal::fk_sitTributaria, QString());
    ASSERT_NE(formula.GetSitTributaria(), nullptr);
    EXPECT_TRUE(formula.GetSitTributaria()->IsEmpty());

    TFormulaFiscal vazia;
    EXPECT_EQ(vazia.GetClasseIcms(), nullptr);
    EXPECT_FALSE(vazia.GetUsoConsumo());
}

TEST_F(FiscalOperationsTest, CfopAndPhysicalOperationLoadTheirOwnRowsOnly)
{
    m_db.Execute({
        QStringLiteral("UPDATE OR INSERT INTO FATCFOP (PK_Cfop, Descricao) VALUES ('5.102', 'VENDA')"),
        QStringLiteral("UPDATE OR INSERT INTO FATCFOP (PK_Cfop, Descricao) VALUES ('6.102', 'VENDA FORA')"),
        QStringLiteral("INSERT INTO FATMENSCFOP (PK_MensCfop, FK_MensPadrao, FK_Cfop, FK_SitTributaria, "
                       "FK_UFOrigem, FK_UFDestino) VALUES (1, 3, '5.102', '000', 'SP', 'SP')"),
        QStringLiteral("INSERT INTO FATMENSCFOP (PK_MensCfop, FK_MensPadrao, FK_Cfop, FK_SitTributaria, "
                       "FK_UFOrigem, FK_UFDestino) VALUES (2, 4, '6.102', '000', 'SP', 'RJ')"),
        QStringLiteral("INSERT INTO FATOPERFISICA (PK_OperFisica, Descricao) VALUES (1, 'VENDA')"),
        QStringLiteral("INSERT INTO FATOPERFISICAADJ (PK_OperFisicaAdj, FK_OperFisica, FK_LocalEstoque, "
                       "TipoLancamento, TipoBaixa) VALUES (1, 1, 5, 'S', 'N')"),
    });
    TFatCfop cfop;
    ASSERT_TRUE(cfop.LoadByPk(QStringLiteral("6.102")));
    ASSERT_EQ(cfop.GetMensagens()->RecordCount(), 1);
    EXPECT_EQ(cfop.GetMensagens()->GetFieldAsString(TMensCfop::fk_ufDestino), QStringLiteral("RJ"));

    TOperFisica operacao;
    ASSERT_TRUE(operacao.LoadByPk(1));
    TOperFisicaEstoque* locais = operacao.GetOperFisicaEstoque();
    ASSERT_EQ(locais->RecordCount(), 1);
    EXPECT_EQ(locais->GetFieldAsInteger(TOperFisicaEstoque::fk_localEstoque), 5);
    EXPECT_EQ(locais->GetFieldAsString(TOperFisicaEstoque::tipoLancamento), QStringLiteral("S"));
}

} // namespace
