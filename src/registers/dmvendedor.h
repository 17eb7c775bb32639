#pragma once

#include <QObject>

class TDmCli;
class TKxDataSet;
class TKxDataSource;

// The data sets of the sellers' screen and of the commission by payment
// condition: a seller's commission settings, the commission tables by payment
// condition with their conditions, the sellers with their commission data and
// the commission priorities. The seller sets follow the seller of `TDmCli`
// (`qVendedor`). All on the default connection, none open at start. The
// program makes one on first use (DmVendedor, CriaDmVendedor) and keeps it to
// the end.
class TDmVendedor final : public QObject {
    Q_OBJECT
public:
    // `dmCli` holds the seller the sets follow; nil: the program's instance.
    explicit TDmVendedor(QObject* owner = nullptr, TDmCli* dmCli = nullptr);
    ~TDmVendedor() override;

    TKxDataSet* qCliForVend;
    TKxDataSet* qFatComissaoCondPagto;
    TKxDataSet* qFatComissaoCondPagtoAdj;
    TKxDataSet* qSelVendedor;
    TKxDataSet* qSelComissaoPrior;

    TKxDataSource* dsFatCliForVend;
    TKxDataSource* dsFatComissaoCondPagto;
    TKxDataSource* dsFatComissaoCondPagtoAdj;
    TKxDataSource* dsSelVendedor;
    TKxDataSource* dsSelComissaoPrior;
};

// The program's instance, made on first use and owned by the application.
TDmVendedor* DmVendedor();
// Makes the program's instance once (later calls answer the same one).
TDmVendedor* CriaDmVendedor(QObject* owner);
