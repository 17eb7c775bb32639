#pragma once

#include <QString>
#include <QVector>
#include <QWidget>

class TKxClientDataSet;

// A plain pie: one slice per point, sized by the absolute value, with a
// legend of the labels beside it. No title, axes, zoom or panning.
class TKxPieChart final : public QWidget {
    Q_OBJECT
public:
    struct TPonto {
        QString Rotulo;
        double Valor = 0;
    };

    explicit TKxPieChart(QWidget* parent = nullptr);
    ~TKxPieChart() override;

    void Limpa();
    void AdicionaPonto(double valor, const QString& rotulo);
    const QVector<TPonto>& Pontos() const { return m_pontos; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVector<TPonto> m_pontos;
};

// Refills the chart from the data set, from its first row: one point per row,
// the value field read as money, labelled with the label field's text. The
// chart has one series, so the index is kept only for the callers' sake.
void FillChartSeries(TKxPieChart* chart, TKxClientDataSet* dataSet, const QString& valueField, int seriesIndex,
                     const QString& labelField);
