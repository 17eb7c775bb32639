// The entries of the release to the outside fiscal program built from the
// rows of a note selection: grouping per note and CFOP, the ICMS slots, the
// IPI rules, withheld and service taxes, cost-centre shares, instalments and
// cancelled notes.
#include "fiscalhandle.h"

#include "testdatabase.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

namespace {

TKxDecimal D(qint64 v)
{
    return TKxDecimal(v, 0);
}

using TLinha = TFiscalHandle::TLinhaNota;

// An item of 100 at the rate given, ICMS on the whole value.
TLinha Item(int nota, const char* numero, int item, const char* cfop, int aliq)
{
    TLinha l;
    l.PkPedidoNota = nota;
    l.PkItem = item;
    l.NumeroItem = item % 100;
    l.FkCliFor = 4207;
    l.Status = 3;
    l.NumeroNota = QString::fromLatin1(numero);
    l.FkCfop = QString::fromLatin1(cfop);
    l.Especie = QStringLiteral("NF");
    l.SerieNf = l.FkSerieNota = QStringLiteral("1");
    l.DtEmi = QDate(2026, 3, 5);
    l.DtEnt = QDate(2026, 3, 6);
    l.CnpjCpf = QStringLiteral("33000167000101");
    l.Uf = QStringLiteral("RJ");
    l.TotalGeral = D(1000);
    l.TotalLiquido = D(100);
    l.Quantidade = D(2);
    l.AliqIcmsItem = D(aliq);
    l.BscIcmsItem = D(100);
    l.VlrIcmsItem = D(aliq);
    l.Classificacao = QStringLiteral("84713019");
    l.Desmembramento = QStringLiteral("3");
    l.SitTributaria = QStringLiteral("00");
    l.Cst1Digito = QStringLiteral("0");
    return l;
}

class FiscalNotas : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_h.DataInicial = QDate(2026, 3, 1);
        m_h.DataFinal = QDate(2026, 3, 31);
    }
    int Contagem(const QVector<TFiscalHandle::TImposto>& impostos, int nlct)
    {
        return int(std::count_if(impostos.begin(), impostos.end(), [&](const auto& i) { return i.Nlct == nlct; }));
    }
    TKxTestDatabase m_db;
    TFiscalHandle m_h;
};

TEST_F(FiscalNotas, NoteOfTwoCfopsGivesTwoEntriesAndAnAllocatedItemCountsOnce)
{
    TLinha a = Item(10, "123", 1, "5102", 18);
    a.FkCentroCusto = 5;
    a.QtdIcc = TKxDecimal(15, 1);
    TLinha a2 = a;
    a2.FkCentroCusto = 6;
    a2.QtdIcc = TKxDecimal(5, 1);
    const TLinha b = Item(10, "123", 2, "6102", 12);
    m_h.ProcessaNotas({a, a2, b}, 2);
    ASSERT_EQ(m_h.Lancamentos.size(), 2);
    EXPECT_EQ(m_h.Lancamentos[0].Nlct, 1);
    EXPECT_EQ(m_h.Lancamentos[1].Nlct, 2);
    EXPECT_EQ(m_h.Lancamentos[0].Nf, QStringLiteral("000123"));
    EXPECT_EQ(m_h.Lancamentos[0].ForCli, QStringLiteral("     04207-0"));
    EXPECT_EQ(m_h.Lancamentos[0].DtEnt, QDate(2026, 3, 5));  // outgoing: its issue date
    EXPECT_EQ(m_h.Lancamentos[0].VlCtb, D(100));             // the item once, not per share
    EXPECT_EQ(m_h.Lancamentos[0].BscIcm[0], D(100));
    EXPECT_EQ(m_h.Lancamentos[1].PerIcm[0], D(12));
    ASSERT_EQ(m_h.Classificacoes.size(), 2);
    EXPECT_EQ(m_h.Classificacoes[0].CodCla, QStringLiteral("8471.30.19-00003"));
    EXPECT_EQ(m_h.Classificacoes[0].CodSit, QStringLiteral("000"));
    EXPECT_EQ(Contagem(m_h.Impostos, 1), 16);
    EXPECT_EQ(Contagem(m_h.Impostos, 2), 0);
    EXPECT_EQ(m_h.Impostos[0].Imposto, QStringLiteral("ICMS"));
    EXPECT_EQ(m_h.Impostos[0].Valor, D(75));
    EXPECT_EQ(m_h.Impostos[8].Cc, 6);
    EXPECT_EQ(m_h.Impostos[8].Valor, D(25));
}

TEST_F(FiscalNotas, CancelledNoteGivesOneCancelledRowAndSkipsItsNumber)
{
    TLinha c1 = Item(12, "125", 1, "5102", 18), c2 = Item(12, "125", 2, "6102", 12);
    c1.Status = c2.Status = 4;
    m_h.ProcessaNotas({c1, c2, Item(13, "126", 1, "5102", 18)}, 2);
    ASSERT_EQ(m_h.Canceladas.size(), 1);
    EXPECT_EQ(m_h.Canceladas[0].Nf, QStringLiteral("000125"));
    EXPECT_EQ(m_h.Canceladas[0].Mes, 3);
    EXPECT_EQ(m_h.Canceladas[0].Observacao, QStringLiteral("NOTA FISCAL CANCELADA"));
    ASSERT_EQ(m_h.Lancamentos.size(), 1);
    EXPECT_EQ(m_h.Lancamentos[0].Nlct, 3);
}

TEST_F(FiscalNotas, SixRatesFillFiveSlotsInOrderOfAppearance)
{
    QVector<TLinha> linhas;
    const int taxas[] = {12, 7, 18, 4, 25, 17};
    for (int i = 0; i < 6; ++i)
        linhas << Item(20, "200", i + 1, "5102", taxas[i]);
    m_h.ProcessaNotas(linhas, 2);
    ASSERT_EQ(m_h.Lancamentos.size(), 1);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(m_h.Lancamentos[0].PerIcm[k], D(taxas[k])) << "slot " << k + 1;
}

TEST_F(FiscalNotas, ServiceTaxTakesSlotOne)
{
    TLinha s = Item(30, "300", 1, "5933", 0);
    s.BscIcmsItem = s.VlrIcmsItem = TKxDecimal();
    s.BaseIss = D(100);
    s.VlrIss = D(5);
    s.AliqIss = D(5);
    m_h.ProcessaNotas({s}, 2);
    ASSERT_EQ(m_h.Lancamentos.size(), 1);
    EXPECT_EQ(m_h.Lancamentos[0].BscIcm[0], D(100));
    EXPECT_EQ(m_h.Lancamentos[0].PerIcm[0], D(5));
    EXPECT_EQ(m_h.Lancamentos[0].VlrIcm[0], D(5));
    EXPECT_TRUE(m_h.Lancamentos[0].BscIcm[1].IsZero());
}

TEST_F(FiscalNotas, IpiRateOfTheNoteOrZeroWhenMixed)
{
    const struct {
        int taxas[3];
        int esperada;
    } casos[] = {{{10, 10, 10}, 10}, {{10, 5, 10}, 0}, {{0, 8, 8}, 8}};
    int nota = 40;
    for (const auto& c : casos) {
        TFiscalHandle h;
        QVector<TLinha> linhas;
        for (int i = 0; i < 3; ++i) {
            TLinha l = Item(nota, "400", i + 1, "5102", 18);
            l.AliqIpiItem = D(c.taxas[i]);
            l.BscIpiItem = D(100);
            l.VlrIpiItem = D(c.taxas[i]);
            linhas << l;
        }
        h.ProcessaNotas(linhas, 2);
        ASSERT_EQ(h.Lancamentos.size(), 1);
        EXPECT_EQ(h.Lancamentos[0].PerIpi1, D(c.esperada)) << c.taxas[0] << "," << c.taxas[1] << "," << c.taxas[2];
        EXPECT_EQ(h.Lancamentos[0].BscIpi1, D(300));
        ++nota;
    }
}

TEST_F(FiscalNotas, IncomingUseAndConsumptionBooksBasesAsOther)
{
    TLinha l = Item(50, "5001", 1, "1556", 18);
    l.Consumo = QStringLiteral("1");
    l.BscIpiItem = D(100);
    l.VlrIpiItem = D(10);
    l.AliqIpiItem = D(10);
    m_h.ProcessaNotas({l}, 1);
    ASSERT_EQ(m_h.Lancamentos.size(), 1);
    const auto& e = m_h.Lancamentos[0];
    EXPECT_EQ(e.DtEnt, QDate(2026, 3, 6));
    EXPECT_TRUE(e.BscIcm[0].IsZero());
    EXPECT_EQ(e.IcmOut[0], D(100));
    EXPECT_EQ(e.IpiOut1, D(110));
    EXPECT_TRUE(e.BscIpi1.IsZero());
    ASSERT_EQ(m_h.Classificacoes.size(), 1);
    EXPECT_TRUE(m_h.Classificacoes[0].PerIcm.IsZero());
    EXPECT_TRUE(m_h.Classificacoes[0].BscIpi1.IsZero());
}

TEST_F(FiscalNotas, InstalmentsOnlyForServiceNotesWhenAsked)
{
    TLinha s = Item(60, "600", 1, "5933", 0);
    s.TotalServico = D(100);
    m_h.Parcelas = {{60, QDate(2026, 5, 5), D(50), D(1)}, {60, QDate(2026, 4, 5), D(50), D(0)},
                    {61, QDate(2026, 4, 5), D(99), D(0)}};
    m_h.ProcessaNotas({s, Item(61, "601", 1, "5102", 18)}, 2);
    ASSERT_EQ(m_h.Vencimentos.size(), 2);
    EXPECT_EQ(m_h.Vencimentos[0].DtVen, QDate(2026, 4, 5));
    EXPECT_EQ(m_h.Vencimentos[1].Valor, D(51));
    EXPECT_EQ(m_h.Vencimentos[1].CliFor, 4207);

    TFiscalHandle sem;
    sem.GerarVencimentos = false;
    sem.Parcelas = m_h.Parcelas;
    sem.ProcessaNotas({s}, 2);
    EXPECT_TRUE(sem.Vencimentos.isEmpty());
}

} // namespace

namespace {

TEST_F(FiscalNotas, MapsNumberOnFromTheNotesWithTheirOwnRatesAndDetail)
{
    m_h.ProcessaNotas({Item(10, "123", 1, "5102", 18)}, 2);
    m_h.ConsumidorFinal = 99;
    auto linha = [](int pk, const char* ini, int aliq, qint64 base) {
        TFiscalHandle::TLinhaMapa l;
        l.PkEcf = pk;
        l.CodFiscalMfd = 2;
        l.Coo = 77;
        l.CfInicial = QString::fromLatin1(ini);
        l.CfFinal = QStringLiteral("950");
        l.Data = QDate(2026, 3, 9);
        l.AliqIcmsItem = D(aliq);
        l.BscIcmsItem = D(base);
        l.ValorLiquido = D(base);
        return l;
    };
    m_h.ProcessaMapasEcf({linha(1, "900", 18, 300), linha(1, "900", 7, 200), linha(1, "900", 18, 100),
                          linha(2, "951", 12, 50)});
    ASSERT_EQ(m_h.Lancamentos.size(), 3);
    const auto& a = m_h.Lancamentos[1];
    const auto& b = m_h.Lancamentos[2];
    EXPECT_EQ(a.Nlct, 2);
    EXPECT_EQ(b.Nlct, 3);
    EXPECT_EQ(a.Nf, QStringLiteral("000900"));
    EXPECT_EQ(a.NfAte, QStringLiteral("000950"));
    EXPECT_EQ(a.ForCli, QStringLiteral("     00099-0"));
    EXPECT_EQ(a.NatOp, QStringLiteral("510200"));
    EXPECT_EQ(a.VlCtb, D(600));  // the net value of all its rates
    EXPECT_EQ(a.BscIcm[0], D(400));
    EXPECT_EQ(a.PerIcm[1], D(7));
    EXPECT_TRUE(a.BscIcm[2].IsZero());
    EXPECT_EQ(b.PerIcm[0], D(12));
    EXPECT_EQ(b.BscIcm[0], D(50));
    ASSERT_EQ(m_h.MapasEcf.size(), 2);
    EXPECT_EQ(m_h.MapasEcf[0].Nlct, 2);
    EXPECT_EQ(m_h.MapasEcf[1].Nlct, 3);
    EXPECT_EQ(m_h.MapasEcf[1].CupIni, QStringLiteral("000951"));
    EXPECT_TRUE(m_h.MapasIncluidos);
}

// A map of several rates is worth the net value of all of them, not of its
// first rate only.
TEST_F(FiscalNotas, MapEntryValueIsTheSumOfItsRates)
{
    auto linha = [](int aliq, qint64 liquido) {
        TFiscalHandle::TLinhaMapa l;
        l.PkEcf = 1;
        l.CfInicial = QStringLiteral("10");
        l.CfFinal = QStringLiteral("20");
        l.AliqIcmsItem = D(aliq);
        l.BscIcmsItem = l.ValorLiquido = D(liquido);
        return l;
    };
    m_h.ProcessaMapasEcf({linha(18, 1000), linha(7, 200), linha(0, 55)});
    ASSERT_EQ(m_h.Lancamentos.size(), 1);
    EXPECT_EQ(m_h.Lancamentos[0].VlNf, D(1255));
    EXPECT_EQ(m_h.Lancamentos[0].VlCtb, D(1255));
}

// The extra natures of a pass: an entry each, numbered on, a classification
// row made from the note's first item; a cancelled note's give nothing.
TEST_F(FiscalNotas, ExtraNaturesAreEntriesOfTheirOwnButNotOfACancelledNote)
{
    m_h.ProcessaNotas({Item(10, "123", 1, "5102", 18)}, 2);
    TLinha x = Item(10, "123", 1, "5949", 18);
    x.Extra = true;
    x.ValorContabil = D(50);
    x.BscIcmsItem = D(50);
    x.VlrIcmsItem = D(9);
    x.AliqIpiItem = D(10);
    x.Cst1Digito.clear();
    TLinha cancelada = Item(11, "124", 1, "5949", 18);
    cancelada.Status = 4;
    m_h.ProcessaNaturezasExtra({x, cancelada}, 2);
    ASSERT_EQ(m_h.Lancamentos.size(), 2);
    const auto& e = m_h.Lancamentos[1];
    EXPECT_EQ(e.Nlct, 2);
    EXPECT_EQ(e.NatOp, QStringLiteral("5949"));
    EXPECT_EQ(e.VlCtb, D(50));
    EXPECT_EQ(e.BscIcm[0], D(50));
    EXPECT_EQ(e.PerIcm[0], D(18));
    EXPECT_TRUE(e.PerIpi1.IsZero());
    EXPECT_EQ(e.CodZfm, 0);
    ASSERT_EQ(m_h.Classificacoes.size(), 2);
    const auto& c = m_h.Classificacoes[1];
    EXPECT_EQ(c.Nlct, 2);
    EXPECT_EQ(c.QtdCla, D(1));
    EXPECT_EQ(c.NumItem, 1);
    EXPECT_EQ(c.VlrPro, D(50));
    EXPECT_EQ(c.CodSit, QStringLiteral("000"));
    EXPECT_TRUE(c.VlrDesc.IsZero());
}

} // namespace
