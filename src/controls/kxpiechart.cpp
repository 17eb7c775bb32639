#include "kxpiechart.h"

#include "kxclientdataset.h"
#include "kxfield.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace kxpiechart {

QColor Cor(int indice)
{
    // Golden-angle hues keep neighbouring slices apart however many there are.
    return QColor::fromHsv(static_cast<int>(std::fmod(indice * 137.508, 360.0)), 160, 230);
}

}  // namespace kxpiechart

TKxPieChart::TKxPieChart(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(200, 150);
}

TKxPieChart::~TKxPieChart() = default;

void TKxPieChart::Limpa()
{
    m_pontos.clear();
    update();
}

void TKxPieChart::AdicionaPonto(double valor, const QString& rotulo)
{
    m_pontos.append({rotulo, valor});
    update();
}

void TKxPieChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().base());
    double total = 0;
    for (const TPonto& ponto : m_pontos)
        total += std::abs(ponto.Valor);
    if (m_pontos.isEmpty() || total <= 0)
        return;

    const int legenda = qMin(width() / 3, 260);
    const int lado = qMax(10, qMin(width() - legenda, height()) - 20);
    const QRectF pizza(10, (height() - lado) / 2.0, lado, lado);
    double inicio = 90 * 16;
    for (int i = 0; i < m_pontos.size(); ++i) {
        const double arco = std::abs(m_pontos[i].Valor) / total * 360 * 16;
        painter.setBrush(kxpiechart::Cor(i));
        painter.setPen(QPen(palette().base().color(), 1));
        painter.drawPie(pizza, qRound(inicio), -qRound(arco));
        inicio -= arco;
    }

    const QFontMetrics medida(font());
    const int altura = medida.height() + 2;
    int y = 10;
    const int x = static_cast<int>(pizza.right()) + 15;
    painter.setPen(palette().text().color());
    for (int i = 0; i < m_pontos.size() && y + altura <= height(); ++i, y += altura) {
        painter.fillRect(QRect(x, y + 2, altura - 4, altura - 4), kxpiechart::Cor(i));
        const QString texto = QStringLiteral("%1 (%2%)")
                                  .arg(m_pontos[i].Rotulo.trimmed())
                                  .arg(QString::number(std::abs(m_pontos[i].Valor) / total * 100, 'f', 2)
                                           .replace(QLatin1Char('.'), QLatin1Char(',')));
        painter.drawText(QRect(x + altura, y, width() - x - altura - 5, altura), Qt::AlignVCenter | Qt::AlignLeft,
                         medida.elidedText(texto, Qt::ElideRight, width() - x - altura - 5));
    }
}

void FillChartSeries(TKxPieChart* chart, TKxClientDataSet* dataSet, const QString& valueField, int seriesIndex,
                     const QString& labelField)
{
    Q_UNUSED(seriesIndex);
    chart->Limpa();
    if (!dataSet || !dataSet->Active())
        return;
    TKxField* valor = dataSet->FieldByName(valueField);
    TKxField* rotulo = dataSet->FieldByName(labelField);
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
        chart->AdicionaPonto(valor->AsBCD().ToDouble(), rotulo->AsString());
    dataSet->First();
}
