// The text forms of an accounting release, read back by a checker written
// from the forms' tables rather than from the writer.
#include "finlibctbe.h"

#include "kxclientdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxformattext.h"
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

namespace {

// Record "1" of a layout as the layout editor keeps it.
QString DefinicaoContabil()
{
    TKxFormatText e;
    TKxClientDataSet* c = e.Colunas();
    // Linha, Descricao, Inicio, Fim, Tamanho, Formato, Conteudo, Decimal
    const struct {
        int inicio, fim;
        const char* formato;
        const char* conteudo;
        int decimais;
    } colunas[] = {
        {1, 6, "N", "#NUMERO_LANCAMENTO", 0},
        {7, 12, "N", "#NUMERO_LOTE_MULTIPLO", 0},
        {13, 17, "C", "#DATA_LANC_MES_ANO", 0},
        {18, 19, "C", "#DATA_LANC_DIA", 0},
        {20, 29, "C", "#CONTA_DEBITO", 0},
        {30, 39, "C", "#CONTA_CREDITO", 0},
        {40, 45, "N", "#CENTRO_CUSTO_DEBITO", 0},
        {46, 57, "N", "#VALOR_LANCAMENTO", 2},
        {58, 97, "C", "#DESCRICAO_HISTORICO", 0},
        {98, 137, "C", "#DESCRICAO_HISTORICO_COMPL_1", 0},
        {138, 177, "C", "#DESCRICAO_HISTORICO_COMPL_2", 0},
        {178, 187, "C", "#DESCRICAO_HISTORICO_COMPL_3|PADRAO", 0},
    };
    for (const auto& col : colunas) {
        c->Append();
        const QVariantList valores = {QStringLiteral("1"), QString::fromLatin1(col.conteudo).left(20), col.inicio, col.fim,
                                      col.fim - col.inicio + 1, QString::fromLatin1(col.formato),
                                      QString::fromLatin1(col.conteudo), col.decimais};
        for (int i = 0; i < valores.size(); ++i)
            c->Fields(i)->SetValue(valores.at(i));
        c->Post();
    }
    return e.GetDefinicao();
}

TEST_F(LiberacaoArquivoTest, LayoutEDINumeraLancamentosELotesECortaOHistorico)
{
    TLinhaExportacao a = Linha(7, "2101", "1001", 1000, "");
    a.Historico = QString(40, QLatin1Char('a')) + QString(40, QLatin1Char('b')) + QString(15, QLatin1Char('c'));
    a.CodigoCcDb = QStringLiteral("01.02");
    const TLinhaExportacao b = Linha(7, "2102", "", 500, "CURTO");
    const TLinhaExportacao c = Linha(9, "", "1002", 250, "OUTRO LOTE", QDate(2027, 1, 2));
    libctbeexporta::GravaLayoutEDI({a, b, c}, DefinicaoContabil(), m_arquivo, 1, 3);
    const QList<QByteArray> linhas = Le().split('\n');
    ASSERT_EQ(linhas.size(), 4);  // three lines and the end after the last CR LF
    const auto campo = [&linhas](int linha, int inicio, int fim) {
        return QString::fromLatin1(linhas.at(linha).mid(inicio - 1, fim - inicio + 1));
    };
    // Numbers as the layout pads them (blanks here: the layout asks for no zeros).
    const auto numero = [&campo](int linha, int inicio, int fim) { return campo(linha, inicio, fim).trimmed(); };
    EXPECT_EQ(numero(0, 1, 6) + QLatin1Char('/') + numero(0, 7, 12), QStringLiteral("1/3"));
    EXPECT_EQ(numero(1, 1, 6) + QLatin1Char('/') + numero(1, 7, 12), QStringLiteral("2/3"));
    EXPECT_EQ(numero(2, 1, 6) + QLatin1Char('/') + numero(2, 7, 12), QStringLiteral("3/4"));
    EXPECT_EQ(campo(0, 13, 19), QStringLiteral("12/2610"));
    EXPECT_EQ(campo(2, 13, 19), QStringLiteral("01/2702"));
    EXPECT_EQ(campo(0, 20, 39).simplified(), QStringLiteral("2101 1001"));
    EXPECT_EQ(numero(0, 40, 45), QStringLiteral("102"));
    EXPECT_EQ(numero(1, 40, 45), QStringLiteral("0"));
    EXPECT_EQ(numero(0, 46, 57), QStringLiteral("1000"));
    EXPECT_EQ(campo(0, 58, 97).toLower(), QString(40, QLatin1Char('a')));
    EXPECT_EQ(campo(0, 98, 137).toLower(), QString(40, QLatin1Char('b')));
    EXPECT_EQ(campo(0, 138, 177).trimmed().toLower(), QString(15, QLatin1Char('c')));
    EXPECT_EQ(campo(0, 178, 187).trimmed(), QStringLiteral("PADRAO"));
    EXPECT_TRUE(linhas.at(0).endsWith('\r'));
}

}  // namespace
