// Labels printed to PDF: the marked rows times the copies, captions before
// texts and bar codes with their value alone, fill order across or down,
// each symbology read back from the page, and the refusals.
#include "etiquetaimpressaohandle.h"

#include "etiqueta.h"
#include "etiquetadata.h"
#include "etiquetarave.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"
#include "poppler.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

namespace {

// Each test prints product labels through TEtiquetaImpressaoHandle onto the A4TRES model. It then
// checks the data rows, the PDF text, or the bar codes read from the page image.
class EtiquetaImpressaoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A1's reduced description contains a double blank, which the first test checks. The bar
        // codes start empty and each test fills them in.
        m_db.Execute({
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, CODIGOBARRA) "
            "VALUES ('A1', 'PARAFUSO', 'PARAFUSO  SEXTAVADO', '')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, CODIGOBARRA) VALUES ('B2', 'PORCA', 'PORCA', '')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, CODIGOBARRA) VALUES ('C3', 'ARRUELA', 'ARRUELA', '')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, CODIGOBARRA) VALUES ('D4', 'REBITE', 'REBITE', '')",
        });
        // The model gets A4 paper and a named font. Its other parameters keep what a new model
        // stores.
        TEtiqueta modelo(TEtiqueta::Prefixo + "A4TRES");
        modelo.TamanhoPapel = QStringLiteral("A4");
        modelo.fonteEtiqueta = QStringLiteral("DejaVu Sans");
        modelo.Save();
        // Starts with CODE128 and the "CL" order; the tests call Configuracao again to change
        // either one.
        Configuracao("CODE128", "CL");
    }

    void Configuracao(const char* simbologia, const char* ordem)
    {
        // The model is loaded before OrdemDeImpressao is set, so its other stored parameters
        // survive the save.
        TEtiqueta modelo(TEtiqueta::Prefixo + "A4TRES");
        modelo.Load();
        modelo.OrdemDeImpressao = QString::fromLatin1(ordem);
        modelo.Save();
        // Captions are keyed by display name. Codigo gets "Cód:" and the bar-code field gets
        // "Barras:", which the tests expect not to print.
        TEtiquetaData dados(m_chave);
        dados.TipoEtiqueta = QStringLiteral("Produto");
        dados.ModeloEtiqueta = QStringLiteral("A4TRES");
        dados.Colunas = QStringLiteral("Codigo,Descricao,CodigoBarraCodigo");
        dados.Legendas = {{QStringLiteral("Código"), QStringLiteral("Cód:")},
                          {QStringLiteral("Código-Barra-Código"), QStringLiteral("Barras:")}};
        dados.TipoCodigoBarra = QString::fromLatin1(simbologia);
        dados.Save();
    }

    // Opens A1..C3 and marks them.
    void MarcaTres(TEtiquetaImpressaoHandle& handle)
    {
        // The codes A1..C3 take three of the four products, and D4 falls outside the range. Each
        // row is edited and posted with SELECIONADO set to "1".
        handle.AbreProdutos("A1", "C3", 0, "pk_Produto", m_chave, "T", "T", 0, 0, "", "");
        TKxDataSet* consulta = handle.Consulta();
        for (consulta->First(); !consulta->Eof(); consulta->Next()) {
            consulta->Edit();
            consulta->FieldByName("SELECIONADO")->SetAsString("1");
            consulta->Post();
        }
    }

    QString Pdf(TEtiquetaImpressaoHandle& handle, const QString& nome)
    {
        // The old file is removed first, so a PDF left by an earlier run cannot pass for this one.
        // Each marked label is printed twice.
        const QString arquivo = QDir(TKxTestDatabase::WorkDir()).filePath(nome + ".pdf");
        QFile::remove(arquivo);
        handle.PreparaImpressao(2, m_chave)->GeraPdf(arquivo);
        return arquivo;
    }

    // The bar codes zbarimg reads on the first page, as "TYPE:value", sorted;
    // it names each distinct symbol once.
    static QStringList Lidos(const QString& pdf)
    {
        const QString png = pdf + ".png";
        // With -singlefile and the PDF path as the output root, the image is written to the PDF
        // path plus ".png", which zbarimg then reads. Only page 1 is rendered, at 300 dpi, and
        // zbarimg gets up to 60 seconds.
        QProcess::execute("pdftoppm", {"-r", "300", "-png", "-singlefile", "-f", "1", "-l", "1", pdf, pdf});
        QProcess zbar;
        zbar.start("zbarimg", {"-q", png});
        zbar.waitForFinished(60000);
        QStringList lidos = QString::fromUtf8(zbar.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        lidos.sort();
        return lidos;
    }

    TKxTestDatabase m_db;
    QString m_chave = TEtiquetaData::Chave("gondola", "Produto");
};

TEST_F(EtiquetaImpressaoTest, MarcadasVezesCopiasComLegendaEBarraSemLegenda)
{
    TEtiquetaImpressaoHandle handle;
    MarcaTres(handle);
    // Double blanks go, and the columns take the display names.
    handle.Consulta()->First();
    EXPECT_EQ(handle.Consulta()->FieldByName("DESCRICAO")->AsString().toStdString(), "PARAFUSOSEXTAVADO");
    EXPECT_EQ(handle.Consulta()->FieldByName("CODIGO")->DisplayLabel.toStdString(), "Código");
    // The query is reopened after the update so that the rows carry the new bar codes, such as
    // "XA1".
    m_db.Execute({"UPDATE FATPRODUTO SET CODIGOBARRA = 'X' || PK_PRODUTO"});
    handle.AbreProdutos("A1", "C3", 0, "pk_Produto", m_chave, "T", "T", 0, 0, "", "");
    TKxDataSet* consulta = handle.Consulta();
    consulta->First();
    consulta->Next();  // B2 stays unmarked
    // Record numbers count from 1 here, so 1 and 3 are A1 and C3.
    for (int linha : {1, 3}) {
        consulta->SetRecNo(linha);
        consulta->Edit();
        consulta->FieldByName("SELECIONADO")->SetAsString("1");
        consulta->Post();
    }
    // Two marked rows times two copies give four rows, and each row appears twice in a row. The
    // caption is put before the code, while the bar-code value stays alone.
    handle.MontaDadosImpressao(2, m_chave);
    TKxDataSet* dados = handle.DadosImpressao();
    QStringList linhas;
    for (dados->First(); !dados->Eof(); dados->Next())
        linhas << dados->FieldByName("CODIGO")->AsString() + "|" + dados->FieldByName("CODIGOBARRACODIGO")->AsString();
    EXPECT_EQ(linhas.join('/').toStdString(), "Cód: A1|XA1/Cód: A1|XA1/Cód: C3|XC3/Cód: C3|XC3");
}

TEST_F(EtiquetaImpressaoTest, CadaSimbologiaLidaDaPagina)
{
    struct Caso {
        const char* simbologia;
        const char* valores[3];
        const char* lidos;
    } casos[] = {
        {"CODE128", {"A1-X", "B2-Y", "C3-Z"}, "CODE-128:A1-X,CODE-128:B2-Y,CODE-128:C3-Z"},
        {"CODE39", {"A1X", "B2Y", "C3Z"}, "CODE-39:A1X,CODE-39:B2Y,CODE-39:C3Z"},
        {"I2of5", {"123456", "234567", "345678"}, "I2/5:123456,I2/5:234567,I2/5:345678"},
        // The check digit is the symbology's own.
        {"EAN", {"789123456789", "789123456790", "789123456791"},
         "EAN-13:7891234567895,EAN-13:7891234567901,EAN-13:7891234567918"},
        {"UPC", {"01234567890", "01234567891", "01234567892"},
         "EAN-13:0012345678905,EAN-13:0012345678912,EAN-13:0012345678929"},
    };
    // EAN values are given with 12 digits and UPC values with 11. The page carries 13 digits,
    // including the symbology's check digit, and the UPC reads as EAN-13 with a leading zero.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.simbologia);
        // Each case rewrites the configuration and the three codes before printing, so the cases
        // do not depend on one another.
        Configuracao(c.simbologia, "CL");
        const char* produtos[] = {"A1", "B2", "C3"};
        for (int i = 0; i < 3; ++i)
            kxsql::Exec(m_db.Connection(), "UPDATE FATPRODUTO SET CODIGOBARRA = :B WHERE PK_PRODUTO = :P",
                        {{"B", QString::fromLatin1(c.valores[i])}, {"P", QString::fromLatin1(produtos[i])}});
        TEtiquetaImpressaoHandle handle;
        MarcaTres(handle);
        const QString pdf = Pdf(handle, QString::fromLatin1(c.simbologia));
        QStringList lidos = Lidos(pdf);
        // zbar may name UPC-A as such or as its EAN-13 form.
        for (QString& l : lidos)
            if (l.startsWith("UPC-A:"))
                l = "EAN-13:0" + l.mid(6);
        EXPECT_EQ(lidos.join(',').toStdString(), c.lidos);
        const QString texto = Poppler("pdftotext", {"-layout", pdf, "-"});
        // The two copies of A1 show its caption twice, and the bar-code caption does not appear in
        // the text.
        EXPECT_EQ(texto.count("Cód: A1"), 2) << texto.toStdString();
        EXPECT_EQ(texto.count("Barras:"), 0);
    }
}

TEST_F(EtiquetaImpressaoTest, OrdemDePreenchimentoCLeLC)
{
    const auto posicoes = [this](const char* ordem) {
        Configuracao("CODE128", ordem);
        m_db.Execute({"UPDATE FATPRODUTO SET CODIGOBARRA = PK_PRODUTO"});
        TEtiquetaImpressaoHandle handle;
        MarcaTres(handle);
        const QString pdf = Pdf(handle, QString::fromLatin1("ordem") + ordem);
        // Each "Cód:" label's code word with its corner, read with its box.
        const QString html = Poppler("pdftotext", {"-bbox", pdf, "-"});
        static const QRegularExpression palavra(
            "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>(A1|B2|C3)</word>");
        // The map keeps one code per cell and walks the cells by row, then by column, which gives
        // a stable string.
        std::map<std::pair<int, int>, QString> grade;  // (row, column) -> code
        for (auto it = palavra.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            // A word's left edge divided by a third of 595 gives its column; for example, xMin 250
            // gives int(250 / 198.3) = 1. Its top edge minus 36, divided by 72, gives its row; for
            // example, yMin 120 gives int(84 / 72) = 1.
            const int coluna = int(m.captured(1).toDouble() / (595.0 / 3));
            const int linha = int((m.captured(2).toDouble() - 36) / 72);
            grade[{linha, coluna}] = m.captured(3);
        }
        QStringList saida;
        for (const auto& [pos, codigo] : grade)
            saida << QString("%1%2:%3").arg(pos.first).arg(pos.second).arg(codigo);
        return saida.join(' ').toStdString();
    };
    // Across each row first; down each column first.
    EXPECT_EQ(posicoes("CL"), "00:A1 01:A1 02:B2 10:B2 11:C3 12:C3");
    EXPECT_EQ(posicoes("LC"), "00:A1 10:A1 20:B2 30:B2 40:C3 50:C3");
}

TEST_F(EtiquetaImpressaoTest, RecusasAntesDeDesenhar)
{
    TEtiquetaImpressaoHandle handle;
    MarcaTres(handle);
    // A bar-code field without a symbology.
    Configuracao("", "CL");
    try {
        handle.PreparaImpressao(1, m_chave);
        FAIL() << "imprimiu código de barras sem tipo";
    } catch (const EKxError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("sem o tipo do código de barras")) << e.what();
    }
    // A custom paper without width.
    Configuracao("CODE128", "CL");
    // CODE128 is restored first so that the paper is the only reason left to refuse. A4TRES never
    // set a page width, so PERSONALIZADO has none.
    TEtiqueta modelo(TEtiqueta::Prefixo + "A4TRES");
    modelo.Load();
    modelo.TamanhoPapel = QStringLiteral("PERSONALIZADO");
    modelo.Save();
    try {
        handle.PreparaImpressao(1, m_chave);
        FAIL() << "imprimiu numa página sem largura";
    } catch (const EKxError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("-O modelo de etiqueta \"A4TRES\"")) << e.what();
    }
    // A query failure keeps its cause after the usual message.
    TEtiquetaData dados(m_chave);
    dados.Load();
    // The column is outside the Produto vocabulary. AbreProdutos reports the usual message, with
    // the vocabulary error on the next line.
    dados.Colunas = QStringLiteral("Codigo,p.senha");
    dados.Save();
    try {
        handle.AbreProdutos("A1", "C3", 0, "pk_Produto", m_chave, "T", "T", 0, 0, "", "");
        FAIL() << "abriu uma coluna fora do vocabulário";
    } catch (const EKxError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()).toStdString(),
                  "-Coluna armazenada no xml é diferente da coluna na tabela.\n"
                  "O campo \"p.senha\" não pertence às etiquetas do tipo Produto.");
    }
}

}  // namespace
