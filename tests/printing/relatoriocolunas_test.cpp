// The report layer's sheets of labels: a custom paper, a detail band printed
// in columns filled across or down, and bar codes a reader decodes.
#include "relatorio.h"

#include "kxclientdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "poppler.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <tuple>

namespace {

class RelatorioColunasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // NOME and CODIGO share one definition, a 40-character string, because CODIGO is copied
        // from NOME and only renamed.
        TKxFieldDef nome;
        nome.Name = QStringLiteral("NOME");
        nome.DataType = ftString;
        nome.Size = 40;
        TKxFieldDef codigo = nome;
        codigo.Name = QStringLiteral("CODIGO");
        // The field definitions have to be set before CreateDataSet, which builds the in-memory
        // table from them. The table starts with no rows.
        m_dados.FieldDefs() = {nome, codigo};
        m_dados.CreateDataSet();
    }

    void Linhas(int quantas)
    {
        // Rows are numbered from 1, so NOME runs R1 to Rn and CODIGO runs 1001 to 1000 + n.
        // Lugares relies on the "R" prefix to find them on the sheets.
        for (int i = 1; i <= quantas; ++i) {
            m_dados.Append();
            m_dados.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("R%1").arg(i));
            m_dados.FieldByName(QStringLiteral("CODIGO"))->SetAsString(QStringLiteral("%1").arg(1000 + i));
            m_dados.Post();
        }
    }

    // A 100 x 35 mm sheet with 5 mm margins: three rows of 10 mm cells fit,
    // in three columns 30 mm wide with a 2 mm gap.
    TRelatorioBanda* Define(TRelatorio& relatorio)
    {
        // The report is bound to the fixture's table, so the detail band repeats once per record.
        relatorio.Visao().Dados = &m_dados;
        TRelatorioPagina* pagina = relatorio.AdicionaPagina(QStringLiteral("Etiquetas"));
        pagina->Papel = TRelatorioPapel::Personalizado;
        pagina->TamanhoPersonalizado = QSizeF(100, 35);
        // The bottom margin is 0, so the usable height is 35 - 5 = 30 mm, which is exactly three
        // 10 mm rows of cells.
        pagina->Margens = QMarginsF(5, 5, 5, 0);
        TRelatorioBanda* banda = pagina->AdicionaBanda(TRelatorioBandaTipo::Detalhe, QStringLiteral("Etiqueta"), 10);
        banda->Colunas = 3;
        banda->EspacoColunas = 2;
        // The data control starts 1 mm right of and 1 mm below its cell's corner. That is why each
        // expected position is a cell origin plus 1.
        banda->Dado(QStringLiteral("Nome"), QRectF(1, 1, 20, 4), QStringLiteral("NOME"));
        return banda;
    }

    // "Rn" -> (sheet, left, top) of each row's text.
    static QHash<QString, std::tuple<int, double, double>> Lugares(const TRelatorioDocumento& documento)
    {
        // Every sheet is walked, and only items whose text starts with 'R' are kept, which are the
        // NOME values. Since the key is the text, a repeated label would keep only its last place.
        QHash<QString, std::tuple<int, double, double>> lugares;
        for (int f = 0; f < documento.FolhaCount(); ++f)
            for (const TRelatorioItem& item : documento.Folhas.at(f).Itens)
                if (item.Texto.startsWith(QLatin1Char('R')))
                    lugares.insert(item.Texto, {f, item.Retangulo.left(), item.Retangulo.top()});
        return lugares;
    }

    // The table is shared by the fixture's helpers. SetUp gives it columns, and each test adds its
    // own rows.
    TKxClientDataSet m_dados;
};

// Columns start at the left margin, 30 + 2 mm apart; rows at the top margin,
// 10 mm apart; a cell's text sits 1 mm inside it.
constexpr double kColuna[] = {6, 38, 70};
// The third column's text is at 5 + 2 × (30 + 2) + 1 = 70, and the third row's text is at 5 + 2 ×
// 10 + 1 = 26.
constexpr double kLinha[] = {6, 16, 26};

TEST_F(RelatorioColunasTest, PreenchimentoPorLinhaOuPorColunaEQuebraDeFolha)
{
    // Eleven records overflow a nine-cell sheet by two, so every fill order is also checked on the
    // second sheet.
    Linhas(11);
    // porLinha true fills across and false fills down. maxLinhas 0 leaves the row count to the
    // paper. coluna and linha index kColuna and kLinha.
    struct Caso {
        bool porLinha;
        int maxLinhas;
        QString rotulo;
        int folha, coluna, linha;
    };
    // Down with two rows per sheet, R1 and R2 fill column 0 and R3 opens column 1 at row 0.
    // Across, six cells per sheet put R6 at column 2, row 1, and R7 on sheet 1.
    const Caso casos[] = {
        // Across: R1 R2 R3 / R4 R5 R6 / R7 R8 R9, then R10 R11 on a second sheet.
        {true, 0, "R2", 0, 1, 0},  {true, 0, "R4", 0, 0, 1}, {true, 0, "R9", 0, 2, 2},
        {true, 0, "R10", 1, 0, 0}, {true, 0, "R11", 1, 1, 0},
        // Down: R1 R2 R3 fill the first column.
        {false, 0, "R2", 0, 0, 1}, {false, 0, "R4", 0, 1, 0}, {false, 0, "R9", 0, 2, 2},
        {false, 0, "R10", 1, 0, 0}, {false, 0, "R11", 1, 0, 1},
        // Two rows of cells a sheet at most, though three fit.
        {true, 2, "R6", 0, 2, 1},  {true, 2, "R7", 1, 0, 0}, {false, 2, "R3", 0, 1, 0},
        {false, 2, "R7", 1, 0, 0},
    };
    for (const Caso& caso : casos) {
        // Each case gets a fresh report, so one case's band settings never carry into the next.
        TRelatorio relatorio(QStringLiteral("etiquetas"));
        TRelatorioBanda* banda = Define(relatorio);
        banda->PorLinha = caso.porLinha;
        banda->MaxLinhas = caso.maxLinhas;
        // The width is fixed here. Without it the width is shared out, as the next test checks.
        banda->LarguraColuna = 30;
        const auto lugares = Lugares(relatorio.Gera());
        // The trace labels a failure with the fill order ("CL" across, "LC" down), the row label
        // and the row limit.
        SCOPED_TRACE(QStringLiteral("%1 %2 max %3").arg(caso.porLinha ? "CL" : "LC", caso.rotulo).arg(caso.maxLinhas)
                         .toStdString());
        // All eleven rows must be placed before one is looked up, because value() on a missing key
        // would give sheet 0 at (0, 0).
        ASSERT_EQ(lugares.size(), 11);
        const auto [folha, esquerda, topo] = lugares.value(caso.rotulo);
        EXPECT_EQ(folha, caso.folha);
        EXPECT_NEAR(esquerda, kColuna[caso.coluna], 1e-6);
        EXPECT_NEAR(topo, kLinha[caso.linha], 1e-6);
    }
}

TEST_F(RelatorioColunasTest, LarguraRepartidaEResumoAbaixoDaUltimaLinhaUsada)
{
    // Four records fill the first row of cells and put R4 alone on the second row.
    Linhas(4);
    TRelatorio relatorio(QStringLiteral("etiquetas"));
    Define(relatorio);  // no column width: (90 - 2 * 2) / 3 each
    TRelatorioPagina* pagina = relatorio.PaginaAt(0);
    pagina->AdicionaBanda(TRelatorioBandaTipo::Resumo, QStringLiteral("Fim"), 4)
        ->Texto(QStringLiteral("Fim"), QRectF(0, 0, 20, 4), QStringLiteral("FIM"));
    const TRelatorioDocumento documento = relatorio.Gera();
    const auto lugares = Lugares(documento);
    // (90 - 2 × 2) / 3 = 28.667 mm per column, so the third column's text starts at 5 + 1 + 2 ×
    // 30.667 = 67.333.
    EXPECT_NEAR(std::get<1>(lugares.value("R3")), 5 + 1 + 2 * (86.0 / 3 + 2), 1e-6);
    // The summary still fits on the first sheet under the two rows of cells.
    ASSERT_EQ(documento.FolhaCount(), 1);
    // topoFim stays -1 if no FIM item is laid out, which makes the check below fail.
    double topoFim = -1;
    for (const TRelatorioItem& item : documento.Folhas.at(0).Itens)
        if (item.Texto == QLatin1String("FIM"))
            topoFim = item.Retangulo.top();
    EXPECT_NEAR(topoFim, 5 + 2 * 10, 1e-6);  // under R4's row, not over it
}

TEST_F(RelatorioColunasTest, PapelPersonalizadoNoPdfEPapelSemMedidaRecusado)
{
    Linhas(1);
    TRelatorio relatorio(QStringLiteral("etiquetas"));
    Define(relatorio);
    // The file is removed first so that a file from an earlier run can't pass for this one if
    // GeraPDF writes nothing.
    const QString arquivo = QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("colunas-papel.pdf"));
    QFile::remove(arquivo);
    relatorio.GeraPDF(arquivo);
    // pdfinfo reports the page size in points, and the two captures take width and height.
    const auto tamanho = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"))
                             .match(Poppler(QStringLiteral("pdfinfo"), {arquivo}));
    ASSERT_TRUE(tamanho.hasMatch());
    // 100 mm is 100 / 25.4 × 72 ≈ 283.46 pt. The one-point tolerance allows for rounding in the
    // file.
    EXPECT_NEAR(tamanho.captured(1).toDouble(), 100 / 25.4 * 72, 1);
    EXPECT_NEAR(tamanho.captured(2).toDouble(), 35 / 25.4 * 72, 1);

    // A zero width, a negative height and an empty QSizeF must each make Gera throw instead of
    // laying out a page.
    for (const QSizeF& semMedida : {QSizeF(0, 35), QSizeF(100, -2), QSizeF()}) {
        relatorio.PaginaAt(0)->TamanhoPersonalizado = semMedida;
        try {
            relatorio.Gera();
            ADD_FAILURE() << "a custom paper without size was laid out";
        } catch (const EKxError& e) {
            // The message has to start with '-' and name the report, "etiquetas".
            EXPECT_TRUE(e.Message().startsWith('-'));
            EXPECT_TRUE(e.Message().contains(QLatin1String("etiquetas"))) << e.Message().toStdString();
        }
    }
}

// Each symbology printed by a bar-code control, once with a fixed module and
// once stretched over the control's width, is read back from the picture.
TEST_F(RelatorioColunasTest, CodigoBarrasLidoDaFolha)
{
    struct Caso {
        QString simbologia, valor, tipoLido;
    };
    const Caso casos[] = {
        {"CODE39", "KOVA-39", "CODE-39"},  {"CODE128", "Kova128", "CODE-128"}, {"I2of5", "12345678", "I2/5"},
        {"EAN", "789123456789", "EAN-13"}, {"UPC", "01234567890", "UPC-A"},
    };
    // Each symbology is drawn twice: module 0 stretches the code over the control's 60 mm, and
    // module 0.4 fixes each bar's width.
    for (const Caso& caso : casos)
        for (const double modulo : {0.0, 0.4}) {
            SCOPED_TRACE(QStringLiteral("%1 modulo %2").arg(caso.simbologia).arg(modulo).toStdString());
            // The shared table is cut back to one row per case, so the sheet holds a single bar
            // code for the reader.
            m_dados.EmptyDataSet();
            m_dados.Append();
            m_dados.FieldByName(QStringLiteral("CODIGO"))->SetAsString(caso.valor);
            m_dados.Post();
            TRelatorio relatorio(QStringLiteral("barras"));
            relatorio.Visao().Dados = &m_dados;
            TRelatorioPagina* pagina = relatorio.AdicionaPagina(QStringLiteral("Folha"));
            pagina->Papel = TRelatorioPapel::Personalizado;
            // An 80 × 30 mm sheet with 5 mm margins leaves 70 × 20 mm, which is room for the 15 mm
            // band and its 60 × 12 mm control.
            pagina->TamanhoPersonalizado = QSizeF(80, 30);
            pagina->Margens = QMarginsF(5, 5, 5, 5);
            pagina->AdicionaBanda(TRelatorioBandaTipo::Detalhe, QStringLiteral("Barras"), 15)
                ->CodigoBarras(QStringLiteral("Barra"), QRectF(0, 0, 60, 12), QStringLiteral("CODIGO"),
                               caso.simbologia, modulo);
            const QString png = QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("barras.png"));
            // Sheet 0 is rendered at 300 dpi and saved as the file zbarimg reads.
            ASSERT_TRUE(relatorio.Gera().Imagem(0, 300).save(png));
            QProcess zbar;
            // With -q, zbarimg prints only one "TYPE:data" line for each code it finds.
            zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), png});
            // A reader that hangs past 60 seconds fails the case instead of blocking the run.
            ASSERT_TRUE(zbar.waitForFinished(60000));
            QString lido = QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
            // zbar may name UPC-A as its EAN-13 form.
            if (lido.startsWith(QLatin1String("EAN-13:0")) && caso.tipoLido == QLatin1String("UPC-A"))
                lido = QStringLiteral("UPC-A:") + lido.mid(8);
            EXPECT_TRUE(lido.startsWith(caso.tipoLido + QLatin1Char(':'))) << lido.toStdString();
            // EAN and UPC add their check digit.
            EXPECT_TRUE(lido.mid(caso.tipoLido.size() + 1).startsWith(caso.valor)) << lido.toStdString();
        }
}

TEST_F(RelatorioColunasTest, CodigoBarrasSemTipoRecusadoESemValorEmBranco)
{
    Linhas(1);
    TRelatorio relatorio(QStringLiteral("barras"));
    relatorio.Visao().Dados = &m_dados;
    auto* banda = relatorio.AdicionaPagina(QStringLiteral("Folha"))
                      ->AdicionaBanda(TRelatorioBandaTipo::Detalhe, QStringLiteral("Barras"), 15);
    // Passing an empty symbology must make Gera throw a message that names the control, "Barra".
    TRelatorioControle* barra =
        banda->CodigoBarras(QStringLiteral("Barra"), QRectF(0, 0, 60, 12), QStringLiteral("CODIGO"), QString());
    try {
        relatorio.Gera();
        ADD_FAILURE() << "a bar code without symbology was laid out";
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("Barra"))) << e.Message().toStdString();
    }
    // The returned pointer is the control inside the report, so naming a symbology here lets the
    // same report lay out on the next Gera.
    barra->Simbologia = QStringLiteral("CODE128");
    m_dados.Edit();
    // A value of spaces only must lay out without error and draw nothing, which leaves sheet 0
    // with no items.
    m_dados.FieldByName(QStringLiteral("CODIGO"))->SetAsString(QStringLiteral("   "));
    m_dados.Post();
    const TRelatorioDocumento documento = relatorio.Gera();
    EXPECT_TRUE(documento.Folhas.at(0).Itens.isEmpty());
}

}  // namespace

namespace {

// The stored bar width is one module: an EAN-13 of 95 modules at 0.5 mm spans
// 47.5 mm from its first bar to its last, not twice as much.
TEST(RelatorioCodigoBarrasTest, BarraDeModuloFixoNaoSaiComODobroDaLargura)
{
    TRelatorio relatorio(QStringLiteral("barras"));
    TRelatorioPagina* pagina = relatorio.AdicionaPagina(QStringLiteral("Folha"));
    pagina->Papel = TRelatorioPapel::Personalizado;
    pagina->TamanhoPersonalizado = QSizeF(150, 30);
    pagina->Margens = QMarginsF(5, 5, 5, 5);
    // A summary band with no data set bound prints once, so the single bar code comes from the
    // fixed Texto and not from a field.
    TRelatorioControle* barra = pagina->AdicionaBanda(TRelatorioBandaTipo::Resumo, QStringLiteral("Barras"), 15)
                                    ->Adiciona(TRelatorioControleTipo::CodigoBarras, QStringLiteral("Barra"),
                                               QRectF(0, 0, 140, 10));
    barra->Texto = QStringLiteral("789123456789");
    barra->Simbologia = QStringLiteral("EAN");
    barra->Modulo = 0.5;
    // 254 dpi is 10 pixels per millimetre, so 1 mm is 10 px in the checks below.
    const QImage imagem = relatorio.Gera().Imagem(0, 254);  // 10 pixels a millimetre
    // Row 100 is 10 mm down: 5 mm of margin plus 5 mm into the 10 mm control.
    const int y = 100;                                      // through the bars
    int primeiro = -1, ultimo = -1;
    // Dark pixels (gray below 128) along the row give the outer edges of the first and last bar.
    for (int x = 0; x < imagem.width(); ++x)
        if (qGray(imagem.pixel(x, y)) < 128) {
            if (primeiro < 0)
                primeiro = x;
            ultimo = x;
        }
    ASSERT_GE(primeiro, 0);
    // 95 modules × 0.5 mm × 10 px = 475 px. The +1 counts the last dark pixel, and the tolerance
    // of 3 allows for edge pixels.
    EXPECT_NEAR(ultimo + 1 - primeiro, 475, 3);
}

}  // namespace
