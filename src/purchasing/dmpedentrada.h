#pragma once

#include <QObject>

class TKxDataSet;
class TKxDataSource;

// The purchase data module: an order of the older model with its items and
// their cost centres, a freight bill, the supplier choice, and the
// apportionment tables by cost centre and by financial appropriation with
// their lines. Every data set is on the default connection; the screens of
// other areas bind to them (the cost-centre apportionment register, for one).
class TDmPedEntrada final : public QObject {
    Q_OBJECT
public:
    explicit TDmPedEntrada(QObject* owner = nullptr);
    ~TDmPedEntrada() override;

    TKxDataSet* qPedido;
    TKxDataSet* qPedidoItem;         // detail of qPedido
    TKxDataSet* qConhecTransp;
    TKxDataSet* qSelFornecedor;
    TKxDataSet* qRateioCC;
    TKxDataSet* qRateioCCAdj;        // detail of qRateioCC
    TKxDataSet* qRateioAprop;
    TKxDataSet* qRateioApropAdj;     // detail of qRateioAprop
    TKxDataSet* qPedidoCentroCusto;  // every item of the order, filtered to the current one

    TKxDataSource* dsPedido;
    TKxDataSource* dsPedidoItem;
    TKxDataSource* dsConhecTransp;
    TKxDataSource* dsSelFornecedor;
    TKxDataSource* dsRateioCC;
    TKxDataSource* dsRateioCCAdj;
    TKxDataSource* dsRateioAprop;
    TKxDataSource* dsRateioApropAdj;
    TKxDataSource* dsPedidoCentroCusto;

    // The cost centres shown are those of the current item; none while the
    // item has no key yet.
    void FiltraCentroCusto();

private:
    TKxDataSet* Cria(const char* nome, const QString& sql, TKxDataSet* master = nullptr);
    TKxDataSource* Fonte(const char* nome, TKxDataSet* dataSet);
};

// The program-wide instance, made on first use.
TDmPedEntrada* DmPedEntrada();
