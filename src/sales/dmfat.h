#pragma once

#include <QObject>

class TKxDataSet;
class TKxDataSource;

// The shared data sets of the billing registers (company billing and finance
// settings, buyers, commercial preferences, payment conditions with their
// instalments, correction letters, complement apportionment, note items,
// filters, layouts, stock places), each with its data source, on the default
// connection. Its one rule of its own: a payment condition never holds two
// instalments on the same day.
class TDmFat final : public QObject {
    Q_OBJECT
public:
    explicit TDmFat(QObject* owner = nullptr);
    ~TDmFat() override;

    TKxDataSet* qFinan;
    TKxDataSet* qFatu;
    TKxDataSet* qFatComprador;
    TKxDataSet* qFatPreferencia;
    TKxDataSet* qSelComprador;
    TKxDataSet* qFatCondPagto;
    TKxDataSet* qFatParcCondPagto;
    TKxDataSet* qCartaCorrecao;
    TKxDataSet* qCartaCorrecaoAdj;
    TKxDataSet* qSelOcorCartaCorrec;
    TKxDataSet* qRateioCompl;
    TKxDataSet* qSelItensNota;
    TKxDataSet* qFiltro;
    TKxDataSet* qLayouts;
    TKxDataSet* qRelatorio;
    TKxDataSet* qRelatorioCompras;
    TKxDataSet* qRelatorioVendas;
    TKxDataSet* qLocalEst;

    TKxDataSource* dsFinan;
    TKxDataSource* dsFatu;
    TKxDataSource* dsFatComprador;
    TKxDataSource* dsFatPreferencia;
    TKxDataSource* dsSelComprador;
    TKxDataSource* dsFatCondPagto;
    TKxDataSource* dsFatParcCondPagto;
    TKxDataSource* dsCartaCorrecao;
    TKxDataSource* dsCartaCorrecaoAdj;
    TKxDataSource* dsSelOcorCartaCorrec;
    TKxDataSource* dsRateioCompl;
    TKxDataSource* dsSelItensNota;
    TKxDataSource* dsFiltro;
    TKxDataSource* dsLayouts;
    TKxDataSource* dsRelatorio;
    TKxDataSource* dsRelatorioCompras;
    TKxDataSource* dsRelatorioVendas;
    TKxDataSource* dsLocalEst;

private:
    TKxDataSet* Cria(const char* nome, const QString& sql, TKxDataSet* master = nullptr);
    TKxDataSource* Fonte(const char* nome, TKxDataSet* dataSet);
};

// The program-wide instance, made on first use.
TDmFat* DmFat();
