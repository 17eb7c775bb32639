// The accounting package's movement files: the eight layouts of one month
// against golden files written from the record tables, the field forms, and
// the run (empty result, one file per layout, refused values).
#include "exportacaoscidao.h"
#include "exportacaosciduplicatashandle.h"
#include "exportacaoscientradahandle.h"
#include "exportacaosciprodutohandle.h"
#include "exportacaoscirun.h"
#include "exportacaoscisaidahandle.h"
#include "exportacaosciservicohandle.h"
#include "linhasci.h"

#include "exportacaosci_fixture.h"

#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxwaitsink.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Lets googletest print a QString as quoted text in failure messages instead of raw bytes.
inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

namespace {

// The month that is exported and compared against the golden files.
const QDate kInicio(2026, 11, 1);
const QDate kFim(2026, 11, 30);

// A missing file reads as a marker text, so it never equals an empty golden file and it shows in
// the failure message.
QByteArray Le(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<sem arquivo>");
    return f.readAll();
}

// Fields of a line: a quoted field runs to the next quote followed by a
// comma (the texts of the fixture hold no such pair), a plain one to the next
// comma; the line's closing blank stands for the last comma.
int ContaCampos(QByteArray linha)
{
    // A line must end in a blank; turning that blank into a comma makes every field, the last one
    // included, end at a comma. For example, 1,"a",2 followed by a blank becomes 1,"a",2, and
    // counts three fields.
    if (linha.isEmpty() || !linha.endsWith(' '))
        return -1;
    linha[linha.size() - 1] = ',';
    int campos = 0;
    qsizetype pos = 0;
    while (pos < linha.size()) {
        // For a quoted field, indexOf finds the closing quote and +1 moves to its comma. When
        // nothing is found, the result is 0 for a quoted field and −1 for a plain one, and both
        // are caught below.
        const qsizetype fim = linha.at(pos) == '"' ? linha.indexOf("\",", pos + 1) + 1 : linha.indexOf(',', pos);
        if (fim <= 0)
            return -1;
        pos = fim + 1;
        ++campos;
    }
    return campos;
}

class ExportacaoSCI : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_espera = KxSetWaitSink({[](const QString&, int) {}, [] {}, [] {}});
        // The fixture rows are loaded and the session's company is set before any export reads
        // them.
        m_db.Execute(FixtureExportacaoSCI());
        RunTimeSession()->SetCompany(1);
        ASSERT_TRUE(m_pasta.isValid());
    }
    void TearDown() override { KxSetWaitSink(m_espera); }

    QString Caminho(const QString& nome) const { return QDir(m_pasta.path()).filePath(nome); }

    TKxTestDatabase m_db;
    TKxWaitSink m_espera;
    QTemporaryDir m_pasta;
};

// Golden file, caption of the box and fields of a line (record table plus
// the 18 fields of the cost-centre block where the layout has one).
struct TLayoutEsperado {
    TLayoutSCI Layout;
    const char* Dourado;
    // Fields per line, as counted by ContaCampos; for example, services lines carry 207 record
    // fields plus the 18 of the cost-centre block, 225 in all.
    int Campos;
};

// Listed in the same order as the completion messages expected below.
const TLayoutEsperado kLayouts[] = {
    {lsProdutos, "sci_produtos.txt", 40},      {lsServicos, "sci_servicos.txt", 207 + 18},
    {lsEntServicos, "sci_entservicos.txt", 207 + 18}, {lsSaidas, "sci_saidas.txt", 251 + 18},
    {lsEntradas, "sci_entradas.txt", 236 + 18}, {lsDuplicatas, "sci_duplicatas.txt", 32},
    {lsBaixas, "sci_baixas.txt", 32},          {lsItens, "sci_itens.txt", 75},
};

TEST_F(ExportacaoSCI, MovimentacaoEscreveOsOitoArquivosIguaisAosDourados)
{
    // Captures message boxes; the run must show none.
    TKxScriptedMessageSink caixas;
    TExportacaoSCIParametros p;
    for (bool& b : p.Layouts)
        b = true;
    p.Inicio = kInicio;
    p.Fim = kFim;
    p.Caminho = Caminho(QStringLiteral("mov.txt"));
    QStringList mensagens;
    // The callback collects one completion message per layout, in run order.
    ExecutaExportacaoSCI(p, [&](const QString& m) { mensagens << m; });
    EXPECT_EQ(caixas.Count(), 0) << caixas.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(mensagens, QStringList({"Produtos Exportados.", "Movimento de Serviços finalizado",
                                      "Movimento de Serviços finalizado", "Movimento de Saídas finalizado",
                                      "Movimento de Entradas finalizado", "Movimento de Duplicatas finalizado",
                                      "Movimento de Baixas finalizado", "Movimento dos Itens finalizado"}));
    // With several layouts, nothing is written at the path given; each layout goes to its own path
    // from CaminhoLayoutSCI.
    EXPECT_FALSE(QFile::exists(p.Caminho));
    for (const auto& e : kLayouts) {
        SCOPED_TRACE(e.Dourado);
        // 8 is the number of boxes ticked, which decides whether a layout name is added to the
        // path.
        const QString arquivo = CaminhoLayoutSCI(p.Caminho, e.Layout, 8);
        const QByteArray obtido = Le(arquivo);
        const QByteArray dourado = Le(QStringLiteral(KOVA_INTEGRATION_TEST_DATA "/") + QLatin1String(e.Dourado));
        EXPECT_EQ(obtido, dourado) << obtido.toStdString();
        // Every file ends in CRLF. Dropping those two bytes and splitting on LF leaves a CR on
        // every line but the last.
        ASSERT_TRUE(obtido.endsWith("\r\n"));
        const QList<QByteArray> linhas = obtido.left(obtido.size() - 2).split('\n');
        for (QByteArray l : linhas) {
            // Hence each line ends in a blank, placed before its CR where the line has one.
            ASSERT_TRUE(l.endsWith(" \r") || l.endsWith(' ')) << l.toStdString();
            if (l.endsWith('\r'))
                l.chop(1);
            // The CR is removed first, because ContaCampos needs the blank as the line's final
            // byte.
            EXPECT_EQ(ContaCampos(l), e.Campos) << l.toStdString();
        }
    }
}

TEST(ExportacaoSCIConvencoes, CamposNasFormasDoPacote)
{
    struct Caso {
        TKxDecimal Valor;
        const char* Texto;
    };
    // Here TKxDecimal(v, s) is v divided by ten to the power s. NumeroTexto rounds to two places
    // half away from zero: 2.675 gives 2.68, −2.675 gives −2.68 and 1.005 gives 1.01. −0.004 comes
    // out as 0.00 without a sign.
    const Caso numeros[] = {
        {TKxDecimal(2675, 3), "2.68"},     {TKxDecimal(-2675, 3), "-2.68"}, {TKxDecimal(-15, 1), "-1.50"},
        {TKxDecimal(0, 0), "0.00"},        {TKxDecimal(123456789, 4), "12345.68"},
        {TKxDecimal(-4, 3), "0.00"},       {TKxDecimal(1005, 3), "1.01"},
    };
    for (const auto& c : numeros)
        EXPECT_EQ(exportacaosci::NumeroTexto(c.Valor), QLatin1String(c.Texto)) << c.Texto;

    // The line is built field by field. Texts are quoted with inner quotes left as they are,
    // numbers take two decimals, and a null date is written as 18991230. A block goes in verbatim,
    // Fixo repeats its value the given number of times, and Fecha joins everything with commas and
    // ends it in a blank.
    TLinhaSCI l;
    l.Texto(QString());
    l.Texto(QStringLiteral(" "));
    l.Texto(QStringLiteral("a \"b\", c"));
    l.Numero(TKxDecimal(-1234, 1));
    l.Inteiro(-7);
    l.Data(QDate());
    l.Data(QDate(2026, 2, 3));
    l.Bloco(QStringLiteral("101,6.00,,,"));
    l.Fixo(QStringLiteral("0"), 2);
    EXPECT_EQ(l.Fecha(), QStringLiteral("\"\",\" \",\"a \"b\", c\",-123.40,-7,\"18991230\",\"20260203\",101,6.00,,,0,0 "));

    // Blanks around the digits and leading zeros are accepted; any other character, or an empty
    // text, raises EKxError.
    EXPECT_EQ(exportacaosci::InteiroDoTexto(QStringLiteral(" 0045 ")), 45);
    EXPECT_THROW(exportacaosci::InteiroDoTexto(QStringLiteral("45A")), EKxError);
    EXPECT_THROW(exportacaosci::InteiroDoTexto(QString()), EKxError);
}

TEST(ExportacaoSCIConvencoes, ArquivoEmWindows1252SemBomERecusaCaractereQueNaoCabe)
{
    QTemporaryDir pasta;
    const QString caminho = QDir(pasta.path()).filePath(QStringLiteral("a.txt"));
    // The file is written in Windows-1252 without a BOM, each line closed by CRLF, so Ã becomes
    // the single byte C3.
    exportacaosci::GravaArquivo(caminho, {QStringLiteral("\"NÃO\" "), QStringLiteral("1 ")});
    EXPECT_EQ(Le(caminho), QByteArray("\"N\xC3O\" \r\n1 \r\n"));

    try {
        // Ł has no Windows-1252 byte: the write must raise an error naming it, and the file from
        // the previous write must stay as it was.
        exportacaosci::GravaArquivo(caminho, {QStringLiteral("ok "), QStringLiteral("\"Ł\" ")});
        FAIL() << "gravou um caractere fora do Windows-1252";
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Ł"))) << e.Message().toStdString();
    }
    EXPECT_EQ(Le(caminho), QByteArray("\"N\xC3O\" \r\n1 \r\n"));
}

TEST(ExportacaoSCIConvencoes, CaminhoDeCadaLayoutComVariasCaixas)
{
    // With one box the path is kept as given; with two or more, " - " and a name for the layout go
    // before the extension.
    EXPECT_EQ(CaminhoLayoutSCI(QStringLiteral("/t/mov.txt"), lsSaidas, 1), QStringLiteral("/t/mov.txt"));
    EXPECT_EQ(CaminhoLayoutSCI(QStringLiteral("/t/mov.txt"), lsSaidas, 2), QStringLiteral("/t/mov - Mov. de Saída.txt"));
    EXPECT_EQ(CaminhoLayoutSCI(QStringLiteral("/t/mov.txt"), lsServicos, 3),
              QStringLiteral("/t/mov - Saída de Serviços.txt"));
    // A dot in the directory is not taken for an extension, so the name is appended at the end.
    EXPECT_EQ(CaminhoLayoutSCI(QStringLiteral("/t.d/mov"), lsBaixas, 2), QStringLiteral("/t.d/mov - Baixas"));
}

TEST(ExportacaoSCIConvencoes, CodigosDeGrupoELocalDePrestacao)
{
    const struct {
        const char* Tipo;
        const char* Grupo;
        const char* Codigo;
    } grupos[] = {{"P", "", "04"},  {"P", "1", "04"},  {"P", "2", "03"},  {"P", "3", "01"},  {"P", "4", "02"},
                  {"P", "5", "06"}, {"P", "6", "00"},  {"P", "7", "08"},  {"P", "8", "07"},  {"P", "9", "05"},
                  {"P", "10", "10"}, {"P", "11", "99"}, {"P", "12", "04"}, {"P", "0", "04"}, {"S", "5", "09"}};
    // Products of groups 1 to 11 get their listed codes; an empty group, 0 and 12 fall back to 04,
    // and type S with group 5 gives 09.
    for (const auto& g : grupos)
        EXPECT_EQ(TExportacaoSCIProdutoHandle::CodigoGrupoInventario(QLatin1String(g.Tipo), QLatin1String(g.Grupo)),
                  QLatin1String(g.Codigo))
            << g.Tipo << g.Grupo;
    // Only 1 and 2 give a letter; any other value, the empty one included, gives a blank.
    const char* const locais[][2] = {{"0", " "}, {"1", "D"}, {"2", "F"}, {"3", " "}, {"7", " "}, {"", " "}};
    for (const auto& l : locais)
        EXPECT_EQ(TExportacaoSCIServicoHandle::LocalPrestacao(QLatin1String(l[0])), QLatin1String(l[1])) << l[0];
}

TEST_F(ExportacaoSCI, SemLinhasAvisaEMantemOArquivoQueExistia)
{
    const QString caminho = Caminho(QStringLiteral("servicos.txt"));
    {
        // This earlier file's content must survive a run that finds nothing.
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("anterior\r\n");
    }
    TKxScriptedMessageSink caixas;
    TExportacaoSCIServicoHandle h;
    // October 2026 finds no notes: nothing is written and one box is shown.
    h.GeraArquivo(caminho, QString(), QDate(2026, 10, 1), QDate(2026, 10, 31));
    EXPECT_FALSE(h.Gravou());
    ASSERT_EQ(caixas.Count(), 1);
    EXPECT_EQ(caixas.Last().Text,
              QStringLiteral("Nenhuma Nota foi Localizada.\r\nClique em voltar e verifique os Parâmetros."));
    EXPECT_EQ(Le(caminho), QByteArray("anterior\r\n"));

    // Products: no box, no file.
    TExportacaoSCIProdutoHandle produtos;
    // Products with no rows in January 2025 show no box and leave the file untouched.
    produtos.GeraArquivo(caminho, QDate(2025, 1, 1), QDate(2025, 1, 31));
    EXPECT_EQ(caixas.Count(), 1);
    EXPECT_EQ(Le(caminho), QByteArray("anterior\r\n"));
}

TEST_F(ExportacaoSCI, NumeroEletronicoNaoNumericoEncerraSemArquivo)
{
    // Note 3's electronic number stops being an integer.
    m_db.Execute({"UPDATE NOTAELETRONICA SET NUMERONFE = '45-A' WHERE FK_PEDIDONOTA = 3"});
    const QString caminho = Caminho(QStringLiteral("servicos.txt"));
    TKxScriptedMessageSink caixas;
    TExportacaoSCIParametros p;
    p.Layouts[lsServicos] = true;
    p.Layouts[lsItens] = true;
    p.Inicio = kInicio;
    p.Fim = kFim;
    p.Caminho = caminho;
    QStringList mensagens;
    try {
        // The run must throw an EKxError naming the bad value before any completion message and
        // before either layout's file exists.
        ExecutaExportacaoSCI(p, [&](const QString& m) { mensagens << m; });
        FAIL() << "aceitou um número eletrônico que não é inteiro";
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("45-A"))) << e.Message().toStdString();
    }
    EXPECT_TRUE(mensagens.isEmpty());
    EXPECT_FALSE(QFile::exists(CaminhoLayoutSCI(caminho, lsServicos, 2)));
    EXPECT_FALSE(QFile::exists(CaminhoLayoutSCI(caminho, lsItens, 2)));
}

// The series reaches the statements as text; "" and "0" filter nothing.
TEST_F(ExportacaoSCI, SerieFiltraServicosEDuplicatas)
{
    TKxScriptedMessageSink caixas;
    TExportacaoSCIDuplicatasHandle d;
    // Series S keeps two of the month's five duplicates.
    d.Serie = QStringLiteral("S");
    d.GeraArquivo(Caminho(QStringLiteral("d.txt")), kInicio, kFim);
    ASSERT_EQ(d.Linhas().size(), 2);
    EXPECT_TRUE(d.Linhas()[0].startsWith(QStringLiteral("1,\"R\",\"33000167000101\",110042490,45,45,")));
    EXPECT_TRUE(d.Linhas()[1].startsWith(QStringLiteral("1,\"R\",\"12345678909\",\"ISENTO\",88,88,")));

    d.Serie = QStringLiteral("0");
    d.GeraArquivo(Caminho(QStringLiteral("d.txt")), kInicio, kFim);
    EXPECT_EQ(d.Linhas().size(), 5);

    TExportacaoSCIServicoHandle s;
    // Series 1 leaves no services: nothing is written and one box is shown.
    s.GeraArquivo(Caminho(QStringLiteral("s.txt")), QStringLiteral("1"), kInicio, kFim);
    EXPECT_FALSE(s.Gravou());
    EXPECT_EQ(caixas.Count(), 1);

    // Both days empty: no period at all for the movement statements.
    s.GeraArquivo(Caminho(QStringLiteral("s.txt")), QString(), QDate(), QDate());
    EXPECT_TRUE(s.Gravou());
    EXPECT_EQ(s.Linhas().size(), 1);
}

TEST_F(ExportacaoSCI, TransportadoraPropriaDaNota)
{
    // Note 4's answer follows party 300's own-carrier flag: clearing the flag turns it false, and
    // note 1 gives false.
    EXPECT_TRUE(TExportacaoSCIEntradaHandle::TransportadoraPropria(4));
    m_db.Execute({"UPDATE ALLCLIFOR SET TRANSPORTADORAPROPRIA = '0' WHERE PK_CLIFOR = 300"});
    EXPECT_FALSE(TExportacaoSCIEntradaHandle::TransportadoraPropria(4));
    EXPECT_FALSE(TExportacaoSCIEntradaHandle::TransportadoraPropria(1));
}

}  // namespace
