// Measures the printed analytic cash flow: 5,000 rows over 250 dates laid out
// through the report layer (with the report's before-print sums) and written
// as a PDF on the disk. The ceiling, in the same run, paginates the same rows
// itself and draws the same texts and lines with QPainter straight onto a
// QPdfWriter. Each side runs three times, alternating; the medians and their
// ratio are printed (aim: within 2x).
#include "benchcomum.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxrounding.h"
#include "qrelfluxo_a.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>
#include <vector>

namespace {

const int kLinhas = KxBench::Tamanho(5000, 40);
const int kDatas = KxBench::Tamanho(250, 5);
const QDate kInicio(2026, 1, 1);

struct Linha {
    QDate data;
    QString documento, nome, tipo;
    double pago, recebido, pagar, receber, saldo;
    int situacao;
};

std::vector<Linha> Linhas()
{
    std::vector<Linha> linhas;
    double saldo = 1000;
    for (int i = 0; i < kLinhas; ++i) {
        Linha l;
        l.data = kInicio.addDays(i * kDatas / kLinhas);
        l.documento = QStringLiteral("DOC%1/1").arg(i + 1, 6, 10, QLatin1Char('0'));
        l.nome = QStringLiteral("CLIENTE OU FORNECEDOR %1").arg(i % 300);
        const bool entrada = i % 3 != 0;
        l.tipo = entrada ? QStringLiteral("E") : QStringLiteral("S");
        const double valor = 10 + (i * 37 % 5000) / 4.0;
        l.pago = !entrada && i % 2 ? valor : 0;
        l.pagar = !entrada && !(i % 2) ? valor : 0;
        l.recebido = entrada && i % 2 ? valor : 0;
        l.receber = entrada && !(i % 2) ? valor : 0;
        saldo += l.recebido + l.receber - l.pago - l.pagar;
        l.saldo = saldo;
        l.situacao = i % 2 ? 9 : 1;
        linhas.push_back(l);
    }
    return linhas;
}

void Preenche(TKxDataSet* ds, const std::vector<Linha>& linhas)
{
    const char* campos[] = {"Data", "Documento", "Nome", "ValorPago", "ValorRecebido", "ValorPagar", "ValorReceber",
                            "SaldoTotal", "TipoMovto", "FK_Situacao", "FK_OrigemDoc"};
    const TFieldType tipos[] = {ftDate, ftString, ftString, ftFloat, ftFloat, ftFloat, ftFloat, ftFloat, ftString,
                                ftInteger, ftString};
    for (int i = 0; i < 11; ++i) {
        TKxFieldDef def;
        def.Name = QString::fromLatin1(campos[i]);
        def.DataType = tipos[i];
        def.Size = tipos[i] == ftString ? 45 : 0;
        ds->FieldDefs().append(def);
    }
    ds->CreateDataSet();
    for (const Linha& l : linhas) {
        ds->Append();
        ds->Fields(0)->SetAsDate(l.data);
        ds->Fields(1)->SetAsString(l.documento);
        ds->Fields(2)->SetAsString(l.nome);
        ds->Fields(3)->SetAsFloat(l.pago);
        ds->Fields(4)->SetAsFloat(l.recebido);
        ds->Fields(5)->SetAsFloat(l.pagar);
        ds->Fields(6)->SetAsFloat(l.receber);
        ds->Fields(7)->SetAsFloat(l.saldo);
        ds->Fields(8)->SetAsString(l.tipo);
        ds->Fields(9)->SetAsInteger(l.situacao);
        ds->Fields(10)->SetAsString(QStringLiteral("1"));
        ds->Post();
    }
}

// The same page by hand: header, one line per row, the day's totals, sums.
void Teto(const std::vector<Linha>& linhas, const QString& arquivo)
{
    QPdfWriter pdf(arquivo);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
    QPainter p(&pdf);
    const double mm = pdf.logicalDpiX() / 25.4;
    QFont fonte;
    fonte.setPointSizeF(8);
    p.setFont(fonte);
    const QString mascara = QStringLiteral("###,###,##0.00");
    const double colunas[] = {85, 106, 127, 148, 169};
    double y = 0;
    int folha = 0;
    auto texto = [&](double x, double w, const QString& t, int flags = Qt::AlignLeft) {
        p.drawText(QRectF((10 + x) * mm, y * mm, w * mm, 4 * mm), flags | Qt::AlignVCenter | Qt::TextSingleLine, t);
    };
    auto cabecalho = [&] {
        if (folha++ > 0)
            pdf.newPage();
        y = 10;
        texto(0, 190, QStringLiteral("F L U X O    D E   C A I X A"), Qt::AlignHCenter);
        y += 6;
        texto(0, 190, QStringLiteral("Analítico"), Qt::AlignHCenter);
        y += 6;
        texto(130, 60, QStringLiteral("Folha %1").arg(folha), Qt::AlignRight);
        y += 10;
        for (const char* t : {"DATA", "DOCUMENTO", "DESCRIÇÃO", "PAGOS", "RECEBIDOS", "À PAGAR", "À RECEBER"})
            texto(0, 20, QString::fromUtf8(t));
        p.drawLine(QPointF(10 * mm, (y + 5) * mm), QPointF(200 * mm, (y + 5) * mm));
        y += 6;
    };
    auto linha = [&](double altura) {
        if (y + altura > 287)
            cabecalho();
    };
    cabecalho();
    double dia[4] = {};
    for (size_t i = 0; i < linhas.size(); ++i) {
        const Linha& l = linhas[i];
        if (i == 0 || linhas[i - 1].data != l.data) {
            linha(4.5);
            texto(0, 18, l.data.toString(QStringLiteral("dd/MM/yyyy")));
            y += 4.5;
        }
        linha(4);
        texto(18, 25, l.documento);
        texto(43, 42, l.nome);
        const double v[] = {l.pago, l.recebido, l.pagar, l.receber, l.saldo};
        for (int c = 0; c < 5; ++c)
            texto(colunas[c], 21, FormatByMask(mascara, v[c]), Qt::AlignRight);
        for (int c = 0; c < 4; ++c)
            dia[c] += v[c];
        y += 4;
        if (i + 1 == linhas.size() || linhas[i + 1].data != l.data) {
            linha(5.5);
            texto(43, 42, QStringLiteral("Total Diário:"), Qt::AlignRight);
            for (int c = 0; c < 4; ++c) {
                texto(colunas[c], 21, FormatByMask(mascara, dia[c]), Qt::AlignRight);
                dia[c] = 0;
            }
            y += 5.5;
        }
    }
    p.end();
}

} // namespace

int main(int argc, char** argv)
{
    KxBench::DrawOffScreen();
    QApplication app(argc, argv);
    KxRegisterValueTypes();
    TKxScriptedMessageSink sink;
    TKxBenchFolder dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no folder for the files\n");
        return 1;
    }
    try {
        const std::vector<Linha> linhas = Linhas();
        TKxDataSet origem;
        Preenche(&origem, linhas);
        std::vector<double> relatorio, teto;
        int folhas = 0;
        for (int vez = 0; vez < KxBench::Tamanho(3, 1); ++vez) {
            QElapsedTimer t;
            t.start();
            TQRelFluxo_A rel;
            TQRelFluxo::CopiaDados(&origem, rel.qRelFluxoAnalitico);
            rel.qRelFluxoAnalitico->SetIndexFields(QStringLiteral("Data;TipoMovto;Documento"));
            rel.DataServidor = kInicio.addDays(100);
            rel.SaldoInicial = 1000;
            const TRelatorioDocumento doc = rel.Gera();
            folhas = doc.FolhaCount();
            doc.GeraPDF(dir.path() + QStringLiteral("/relatorio.pdf"));
            relatorio.push_back(t.elapsed());

            t.restart();
            Teto(linhas, dir.path() + QStringLiteral("/teto.pdf"));
            teto.push_back(t.elapsed());
        }
        const double r = KxBenchMedian(relatorio);
        const double c = KxBenchMedian(teto);
        std::printf("analytic report, %d rows over %d dates, %d sheets: %.0f ms\n", kLinhas, kDatas, folhas, r);
        std::printf("ceiling (hand pagination on QPdfWriter): %.0f ms\n", c);
        std::printf("ratio: %.2fx (aim: within 2x)\n", r / c);
        // The ceiling lays its pages out by hand: no result of its own to compare.
        KxBenchResultado("fluxorelatorio", r, c, "ms", TKxBenchMeta::Razao(2), std::nullopt);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
