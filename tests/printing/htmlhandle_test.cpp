// The HTML listing of a data set: labels and formats of the visible fields,
// every text escaped, the current row kept, and the file replaced whole.
#include "htmlhandle.h"

#include "kxclientdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "testdatabase.h"

#include <QDate>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class HtmlHandleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto def = [](const char* nome, TFieldType tipo, int tamanho = 0, int precisao = 0) {
            TKxFieldDef d;
            d.Name = QString::fromLatin1(nome);
            d.DataType = tipo;
            d.Size = tamanho;
            d.Precision = precisao;
            return d;
        };
        m_ds.FieldDefs() = {def("DATA", ftDate), def("CODIGO", ftString, 30), def("QTDE", ftBCD, 6, 18),
                            def("OCULTO", ftString, 30)};
        m_ds.CreateDataSet();
        Linha(QDate(2026, 3, 5), "<b>P1</b> & \"x\"", "1234.5", "SEGREDO-1");
        Linha(QDate(2026, 3, 6), "P2", "0.0004", "SEGREDO-2");
        m_ds.FieldByName(QStringLiteral("DATA"))->DisplayLabel = QStringLiteral("Data");
        m_ds.FieldByName(QStringLiteral("QTDE"))->DisplayLabel = QStringLiteral("Qtde <kg>");
        m_ds.FieldByName(QStringLiteral("QTDE"))->DisplayFormat = QStringLiteral("#,##0.000");
        m_ds.FieldByName(QStringLiteral("OCULTO"))->Visible = false;
    }

    void Linha(const QDate& data, const char* codigo, const char* qtde, const char* oculto)
    {
        m_ds.Append();
        m_ds.FieldByName(QStringLiteral("DATA"))->SetAsDate(data);
        m_ds.FieldByName(QStringLiteral("CODIGO"))->SetAsString(QString::fromUtf8(codigo));
        m_ds.FieldByName(QStringLiteral("QTDE"))->SetAsString(QString::fromLatin1(qtde));
        m_ds.FieldByName(QStringLiteral("OCULTO"))->SetAsString(QString::fromLatin1(oculto));
        m_ds.Post();
    }

    TKxClientDataSet m_ds;
};

TEST_F(HtmlHandleTest, VisibleFieldsUnderTheirLabelsWithTheirFormats)
{
    THtmlHandle html;
    html.AddHeaderLine(QStringLiteral("Período: 01/03/2026 a 31/03/2026"));
    m_ds.First();
    m_ds.Next();
    html.BuildReport(&m_ds, QStringLiteral("Relatório de Implantação de Saldo."));
    const QString pagina = html.Html();

    EXPECT_TRUE(pagina.contains(QStringLiteral("<title>Relatório de Implantação de Saldo.</title>")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("<p>Período: 01/03/2026 a 31/03/2026</p>")));
    // A field without a label shows its name; the hidden one shows nothing.
    EXPECT_TRUE(pagina.contains(QStringLiteral("<th>Data</th><th>CODIGO</th><th>Qtde &lt;kg&gt;</th></tr>")));
    EXPECT_FALSE(pagina.contains(QStringLiteral("OCULTO")));
    EXPECT_FALSE(pagina.contains(QStringLiteral("SEGREDO")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("<td>05/03/2026</td>")));
    EXPECT_TRUE(pagina.contains(QStringLiteral(">1.234,500</td>")));
    EXPECT_TRUE(pagina.contains(QStringLiteral(">0,000</td>")));
    EXPECT_EQ(pagina.count(QStringLiteral("<tr>")), 3);
    EXPECT_EQ(m_ds.RecNo(), 2);
}

TEST_F(HtmlHandleTest, EveryTextIsEscaped)
{
    THtmlHandle html;
    html.AddHeaderLine(QStringLiteral("<script>alert(1)</script>"));
    html.BuildReport(&m_ds, QStringLiteral("Saldo & <Estoque>"));
    const QString pagina = html.Html();
    EXPECT_TRUE(pagina.contains(QStringLiteral("<h2>Saldo &amp; &lt;Estoque&gt;</h2>")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("<p>&lt;script&gt;alert(1)&lt;/script&gt;</p>")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("<td>&lt;b&gt;P1&lt;/b&gt; &amp; &quot;x&quot;</td>")));
    EXPECT_FALSE(pagina.contains(QStringLiteral("<script>")));
    EXPECT_FALSE(pagina.contains(QStringLiteral("<b>")));
}

TEST_F(HtmlHandleTest, AnEmptyDataSetStillGivesTheTitlesAndTheFileIsReplacedWhole)
{
    m_ds.First();
    while (!m_ds.IsEmpty())
        m_ds.Delete();
    THtmlHandle html;
    html.BuildReport(&m_ds, QStringLiteral("Vazio"));
    EXPECT_TRUE(html.Html().contains(QStringLiteral("<th>Data</th>")));
    EXPECT_EQ(html.Html().count(QStringLiteral("<tr>")), 1);

    const QString pasta = QDir(TKxTestDatabase::WorkDir())
                      .filePath(QStringLiteral("htmlhandle-%1").arg(QCoreApplication::applicationPid()));
    QDir(pasta).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(pasta));
    const QString arquivo = QDir(pasta).filePath(QStringLiteral("lista.html"));
    {
        QFile antigo(arquivo);
        ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
        antigo.write(QByteArray(100000, 'x'));
    }
    html.SaveToFile(arquivo);
    QFile lido(arquivo);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(lido.readAll()), html.Html());
    EXPECT_EQ(QDir(pasta).entryList(QDir::Files), QStringList{QStringLiteral("lista.html")});

    EXPECT_THROW(html.SaveToFile(QDir(pasta).filePath(QStringLiteral("nao-existe/lista.html"))), EKxError);
}

} // namespace
