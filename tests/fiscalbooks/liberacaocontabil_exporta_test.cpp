// The text forms of an accounting release, read back by a checker written
// from the forms' tables rather than from the writer.
#include "finlibctbe.h"

#include "kxexception.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

using libctbeexporta::TLinhaExportacao;

TLinhaExportacao Linha(int lote, const char* debito, const char* credito, qint64 centavos, const char* historico,
                       QDate data = QDate(2026, 12, 10))
{
    TLinhaExportacao l;
    l.Multiplo = lote;
    l.ContaDb = QString::fromLatin1(debito);
    l.ContaCr = QString::fromLatin1(credito);
    l.Valor = TKxDecimal(centavos * 100, 4);
    l.Historico = QString::fromUtf8(historico);
    l.Data = data;
    l.Docto = QStringLiteral("NF1");
    return l;
}

// One "Outro sistema" line cut at its part widths.
struct TOutro {
    QString sequencia, data, primeira, segunda, valor, fixo, historico, brancos;
};

TOutro LeOutro(const QString& linha)
{
    EXPECT_EQ(linha.size(), 332) << linha.toStdString();
    static const int larguras[] = {7, 5, 7, 7, 17, 5, 200, 84};
    QStringList partes;
    int pos = 0;
    for (int w : larguras) {
        partes << linha.mid(pos, w);
        pos += w;
    }
    EXPECT_EQ(partes.at(7), QString(84, QLatin1Char(' ')));
    EXPECT_EQ(partes.at(5), QStringLiteral("99999"));
    return {partes[0], partes[1], partes[2], partes[3], partes[4], partes[5], partes[6].trimmed(), partes[7]};
}

// One "Contábil SCI" line: sixteen fields, each ended by a comma.
QStringList LeSCI(const QString& linha)
{
    EXPECT_TRUE(linha.endsWith(QLatin1Char(','))) << linha.toStdString();
    QStringList campos = linha.split(QLatin1Char(','));
    campos.removeLast();
    EXPECT_EQ(campos.size(), 16) << linha.toStdString();
    return campos;
}

TEST(LiberacaoExportaTest, EmparelhamentoPorValorHistoricoEData)
{
    const struct {
        const char* nome;
        QVector<TLinhaExportacao> linhas;
        int esperadas;
    } casos[] = {
        {"iguais sem caixa", {Linha(1, "2101", "", 1000, "PAGTO X"), Linha(1, "", "1001", 1000, "pagto x")}, 1},
        {"historicos diferentes", {Linha(1, "2101", "", 1000, "PAGTO X"), Linha(1, "", "1001", 1000, "PAGTO Y")}, 2},
        {"valores diferentes", {Linha(1, "2101", "", 1000, "A"), Linha(1, "", "1001", 999, "A")}, 2},
        {"datas diferentes", {Linha(1, "2101", "", 1000, "A"), Linha(1, "", "1001", 1000, "A", QDate(2026, 12, 11))}, 2},
        {"outro lote", {Linha(1, "2101", "", 1000, "A"), Linha(2, "", "1001", 1000, "A")}, 2},
        {"mesmo lado", {Linha(1, "2101", "", 1000, "A"), Linha(1, "2102", "", 1000, "A")}, 2},
    };
    for (const auto& c : casos) {
        QVector<TLinhaExportacao> linhas = c.linhas;
        libctbeexporta::Emparelha(linhas);
        EXPECT_EQ(linhas.size(), c.esperadas) << c.nome;
        if (c.esperadas == 1) {
            EXPECT_EQ(linhas.first().ContaDb, QStringLiteral("2101"));
            EXPECT_EQ(linhas.first().ContaCr, QStringLiteral("1001"));
        }
    }
}

TEST(LiberacaoExportaTest, HistoricoEmPedacosDeQuarenta)
{
    const QString h = QString(40, QLatin1Char('a')) + QString(40, QLatin1Char('b')) + QString(15, QLatin1Char('c'));
    EXPECT_EQ(libctbeexporta::QuebraHistorico(QStringLiteral("  ") + h + QStringLiteral("  ")),
              QStringList({QString(40, QLatin1Char('a')), QString(40, QLatin1Char('b')), QString(15, QLatin1Char('c'))}));
    EXPECT_EQ(libctbeexporta::QuebraHistorico(QString(200, QLatin1Char('z'))).size(), 4);
    EXPECT_TRUE(libctbeexporta::QuebraHistorico(QString()).isEmpty());
}

TEST(LiberacaoExportaTest, OutroSistemaUmDebitoEDoisCreditos)
{
    const QStringList linhas = libctbeexporta::LinhasOutroSistema(
        {Linha(1, "2101", "", 1500, "PAGTO"), Linha(1, "", "1001", 1000, "PAGTO"), Linha(1, "", "1002", 500, "PAGTO")});
    ASSERT_EQ(linhas.size(), 3);
    const TOutro a = LeOutro(linhas[0]);
    const TOutro b = LeOutro(linhas[1]);
    const TOutro c = LeOutro(linhas[2]);
    EXPECT_EQ(a.sequencia, QStringLiteral("0000001"));
    EXPECT_EQ(b.sequencia, a.sequencia);
    EXPECT_EQ(c.sequencia, a.sequencia);
    EXPECT_EQ(a.data, QStringLiteral("10/12"));
    EXPECT_EQ(a.primeira + a.segunda, QStringLiteral("M      0002101"));
    EXPECT_EQ(b.primeira + b.segunda, QStringLiteral("00010010002101"));
    EXPECT_EQ(c.primeira + c.segunda, QStringLiteral("00010020002101"));
    EXPECT_EQ(a.valor, QStringLiteral("00000000000015,00"));
    EXPECT_EQ(c.valor, QStringLiteral("00000000000005,00"));
    EXPECT_EQ(a.historico, QStringLiteral("PAGTO"));
}

TEST(LiberacaoExportaTest, OutroSistemaLotesMistosEscrevemTodasAsLinhas)
{
    // Lot 1 both-sided; lot 2 two debits and two credits; lot 3 one credit and two debits.
    const QStringList linhas = libctbeexporta::LinhasOutroSistema({
        Linha(1, "2101", "1001", 700, "A"),
        Linha(2, "2101", "", 100, "B"),
        Linha(2, "2102", "", 200, "B"),
        Linha(2, "", "1001", 150, "B"),
        Linha(2, "", "1002", 150, "B"),
        Linha(3, "", "1001", 300, "C"),
        Linha(3, "2101", "", 100, "C"),
        Linha(3, "2102", "", 200, "C"),
    });
    ASSERT_EQ(linhas.size(), 8);
    QStringList vistos;
    for (const QString& l : linhas) {
        const TOutro o = LeOutro(l);
        vistos << o.sequencia + QLatin1Char(' ') + o.primeira + QLatin1Char(' ') + o.segunda;
    }
    EXPECT_EQ(vistos, QStringList({"0000001 0002101 0001001", "0000002 0001001 M      ",
                                   "0000002 0001001 0002101", "0000002 0001001 0002102",
                                   "0000002 0000000 0001002", "0000003 0001001 M      ",
                                   "0000003 0001001 0002101", "0000003 0001001 0002102"}));
}

TEST(LiberacaoExportaTest, OutroSistemaContaNaoNumericaParaAExportacao)
{
    EXPECT_THROW(libctbeexporta::LinhasOutroSistema(
                     {Linha(1, "2.1.01", "", 1500, "P"), Linha(1, "", "1001", 1000, "P"), Linha(1, "", "1002", 500, "P")}),
                 EKxError);
}

TEST(LiberacaoExportaTest, SCIJuntaDuasLinhasDeUmLadoETiraVirgulasDoHistorico)
{
    const QStringList linhas = libctbeexporta::LinhasSCI({
        Linha(3, "2101", "1001", 1000, "PAGTO Forn, Ltda"),
        Linha(3, "2102", "", 250, "X"),
        Linha(3, "", "1002", 250, "Y"),
        Linha(4, "2103", "", 99, "SO DEBITO"),
    });
    ASSERT_EQ(linhas.size(), 3);
    const QStringList a = LeSCI(linhas[0]);
    EXPECT_EQ(a.mid(0, 10), QStringList({"1", "20261210", "2101", "1001", "10.00", "0", "PAGTO Forn  Ltda", "DCTONF1",
                                         "1", ""}));
    EXPECT_EQ(a.mid(10), QStringList({"", "A", "", "", "", ""}));
    const QStringList b = LeSCI(linhas[1]);
    EXPECT_EQ(b.mid(0, 9), QStringList({"2", "20261210", "2102", "1002", "2.50", "0", "Y", "DCTONF1", "1"}));
    // A side no row supplies stays empty; a new lot counts up.
    const QStringList c = LeSCI(linhas[2]);
    EXPECT_EQ(c.mid(0, 9), QStringList({"3", "20261210", "2103", "", "0.99", "0", "SO DEBITO", "DCTONF1", "2"}));
}

class LiberacaoArquivoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = TKxTestDatabase::WorkDir() + QStringLiteral("/libctb-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QDir().mkpath(m_dir);
        m_arquivo = m_dir + QStringLiteral("/lancamentos.txt");
    }
    void TearDown() override { QDir(m_dir).removeRecursively(); }
    QByteArray Le() const
    {
        QFile f(m_arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString m_dir;
    QString m_arquivo;
};

TEST_F(LiberacaoArquivoTest, GravaEmWindows1252ComCRLF)
{
    libctbeexporta::GravaArquivo(m_arquivo, {QStringLiteral("Lançamento"), QStringLiteral("b")});
    EXPECT_EQ(Le(), QByteArray("Lan\xe7" "amento\r\nb\r\n"));
    EXPECT_EQ(QDir(m_dir).entryList(QDir::Files), QStringList({"lancamentos.txt"}));
}

TEST_F(LiberacaoArquivoTest, ArquivoExistenteSobreviveAExportacaoQueFalha)
{
    {
        QFile f(m_arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("anterior\r\n");
    }
    // A character the code page cannot hold stops the writing.
    EXPECT_THROW(libctbeexporta::GravaArquivo(m_arquivo, {QStringLiteral("ok"), QStringLiteral("\u2713")}), EKxError);
    EXPECT_EQ(Le(), QByteArray("anterior\r\n"));
    EXPECT_EQ(QDir(m_dir).entryList(QDir::Files), QStringList({"lancamentos.txt"}));
}

}  // namespace
