// Measures the label printing: 3,000 labels of an A4 model in 3 columns,
// four texts and a CODE128 each, rendered to PDF through the label report
// from its print data set. Beside it, a plain QPdfWriter loop draws the same
// texts and the same bars at the same places. Labels per second of both and
// the ratio are printed (aim: within 2x).
#include "benchcomum.h"

#include "codigobarras.h"
#include "etiquetarave.h"
#include "kxdataset.h"
#include "kxfield.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const int kEtiquetas = KxBench::Tamanho(3000, 40);

// The pages of a PDF written by Qt: its page objects counted.
int Paginas(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression pagina(QStringLiteral("/Type\\s*/Page[^s]"));
    const QString texto = QString::fromLatin1(f.readAll());
    return int(texto.count(pagina));
}
const char* const kCampos[] = {"NOME", "ENDERECO", "MUNICIPIO", "CEP", "CODIGOBARRACODIGO"};

void Dados(TKxDataSet& dados)
{
    for (const char* campo : kCampos) {
        TKxFieldDef def;
        def.Name = QString::fromLatin1(campo);
        def.DataType = ftString;
        def.Size = 60;
        dados.FieldDefs().push_back(def);
    }
    dados.CreateDataSet();
    for (int i = 0; i < kEtiquetas; ++i) {
        dados.Append();
        dados.FieldByName("NOME")->SetAsString(QStringLiteral("Nome: CLIENTE NUMERO %1").arg(i));
        dados.FieldByName("ENDERECO")->SetAsString(QStringLiteral("RUA DAS FLORES, %1 - SALA 2").arg(i % 900));
        dados.FieldByName("MUNICIPIO")->SetAsString(QStringLiteral("CAMPINAS - SP"));
        dados.FieldByName("CEP")->SetAsString(QStringLiteral("CEP: 13%1-000").arg(i % 1000, 3, 10, QLatin1Char('0')));
        dados.FieldByName("CODIGOBARRACODIGO")->SetAsString(QStringLiteral("789%1").arg(i, 9, 10, QLatin1Char('0')));
        dados.Post();
    }
}

// The same pages drawn by hand: the model's geometry, the same texts and bars.
double Teto(const QString& arquivo, TKxDataSet& dados)
{
    QElapsedTimer timer;
    timer.start();
    QPdfWriter pdf(arquivo);
    pdf.setResolution(300);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter pintor(&pdf);
    const double dpi = 300;
    const double largura = (QPageSize(QPageSize::A4).size(QPageSize::Inch).width() - 0.31 / 2.54) / 3 - 0.4;
    const double colunaLargura = (QPageSize(QPageSize::A4).size(QPageSize::Inch).width() - 2 * 0.31 / 2.54) / 3;
    QFont fonte(QStringLiteral("DejaVu Sans"));
    fonte.setPointSizeF(8);
    pintor.setFont(fonte);
    const QFontMetricsF metricas(fonte, &pdf);
    int i = 0;
    for (dados.First(); !dados.Eof(); dados.Next(), ++i) {
        const int posicao = i % 30;
        if (i > 0 && posicao == 0)
            pdf.newPage();
        const double x = 0.48 / 2.54 + (posicao % 3) * (colunaLargura + 0.31 / 2.54);
        const double y = 1.27 / 2.54 + (posicao / 3) * (2.54 / 2.54);
        double topo = 0.01;
        for (const char* campo : kCampos) {
            const QString valor = dados.FieldByName(QString::fromLatin1(campo))->AsString();
            const QPointF origem((x + 0.2) * dpi, (y + topo) * dpi);
            if (QByteArray(campo).contains("BARRA")) {
                TCodigoBarras::Desenha(pintor, origem, 0.01 * dpi, 0.4 * dpi, QStringLiteral("CODE128"), valor);
                topo += 0.4;
            } else {
                const QRectF area(origem, QSizeF(largura * dpi, 0.2 * dpi));
                pintor.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                                metricas.elidedText(valor, Qt::ElideRight, area.width()));
            }
            topo += 0.2;
        }
    }
    pintor.end();
    return timer.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
    KxBench::DrawOffScreen();
    QGuiApplication app(argc, argv);
    KxBench::RegisterTypes();
    QTemporaryDir pasta;
    try {
        TKxDataSet dados;
        Dados(dados);
        TEtiquetaRave rave(QStringLiteral("ETQ_CONFIG_BENCH"));
        rave.TamanhoPapel = QStringLiteral("A4");
        rave.fonteEtiqueta = QStringLiteral("DejaVu Sans");
        rave.Dados = &dados;
        rave.Campos = QStringList{"NOME", "ENDERECO", "MUNICIPIO", "CEP", "CODIGOBARRACODIGO"};
        rave.TipoCodigoBarra = QStringLiteral("CODE128");
        // A first run of each warms fonts and caches alike; the second is measured.
        rave.GeraPdf(pasta.filePath("aquece.pdf"));
        Teto(pasta.filePath("aquece2.pdf"), dados);

        QElapsedTimer timer;
        timer.start();
        rave.GeraPdf(pasta.filePath("etiquetas.pdf"));
        const double relatorio = timer.nsecsElapsed() / 1e9;
        const double teto = Teto(pasta.filePath("teto.pdf"), dados);
        std::printf("%d labels through the label report: %.3f s (%.0f labels/s, %lld bytes)\n", kEtiquetas, relatorio,
                    kEtiquetas / relatorio, static_cast<long long>(QFile(pasta.filePath("etiquetas.pdf")).size()));
        std::printf("plain QPdfWriter loop, same texts and bars: %.3f s (%.0f labels/s)\n", teto, kEtiquetas / teto);
        std::printf("ratio: %.2fx (aim: within 2x)\n", relatorio / teto);
        // Both drew the labels on as many pages.
        const int paginas = Paginas(pasta.filePath("etiquetas.pdf"));
        const int paginasTeto = Paginas(pasta.filePath("teto.pdf"));
        std::printf("pages: %d (report), %d (ceiling)\n", paginas, paginasTeto);
        if (!KxBenchResultado("etiquetas", relatorio, teto, "s", TKxBenchMeta::Razao(2),
                              paginas == paginasTeto && paginas > 0))
            return 1;
    } catch (const std::exception& erro) {
        std::fprintf(stderr, "failed: %s\n", erro.what());
        return 1;
    }
    return 0;
}
