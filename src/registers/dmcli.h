#pragma once

#include <QObject>

class TKxDataSet;
class TKxDataSource;
class TKxField;

// The data sets the party screens bind to: the party with its addresses,
// contacts, own prices, sellers and standard messages (details saved with it),
// the same party sets for the carriers' and the sellers' screens, the client
// filters, and the look-up lists. All on the default connection, none open at
// start; each screen opens what it needs with its key and closes it on leaving.
// The program makes one on first use (DmCli, CriaDmCli) and keeps it to the end.
class TDmCli final : public QObject {
    Q_OBJECT
public:
    explicit TDmCli(QObject* owner = nullptr);
    ~TDmCli() override;

    TKxDataSet* qCliFor;
    TKxDataSet* qEndCliFor;
    TKxDataSet* qContatoCliFor;
    TKxDataSet* qFatPrecoCliente;
    TKxDataSet* qFatVendedorPorCliente;
    TKxDataSet* QryMsgPadrao;
    TKxDataSet* qFiltroCliFor;
    TKxDataSet* qTransportadora;
    TKxDataSet* qEndTransportadora;
    TKxDataSet* qContatoTransportadora;
    TKxDataSet* qVendedor;
    TKxDataSet* qEndVendedor;
    TKxDataSet* qContatoVendedor;
    TKxDataSet* qSelCliFor;
    TKxDataSet* qSelFornecedor;
    TKxDataSet* qSelEndCliFor;
    TKxDataSet* qSelEndCliForCob;
    TKxDataSet* qSelContato;
    TKxDataSet* qFatFollowUpFornecedor;
    TKxDataSet* qSelEmpresas;

    TKxDataSource* dsCliFor;
    TKxDataSource* dsEndCliFor;
    TKxDataSource* dsContatoCliFor;
    TKxDataSource* dsFatPrecoCliente;
    TKxDataSource* dsFatVendedorPorCliente;
    TKxDataSource* DsMsgPadrao;
    TKxDataSource* dsFiltroCliFor;
    TKxDataSource* DsTransportadora;
    TKxDataSource* DsEndTransportadora;
    TKxDataSource* DsContatoTransportadora;
    TKxDataSource* dsVendedor;
    TKxDataSource* dsEndVendedor;
    TKxDataSource* dsContatoVendedor;
    TKxDataSource* dsSelCliFor;
    TKxDataSource* dsSelFornecedor;
    TKxDataSource* dsSelEndCliFor;
    TKxDataSource* dsSelEndCliForCob;
    TKxDataSource* dsSelContato;
    TKxDataSource* dsFatFollowUpFornecedor;
    TKxDataSource* dsSelEmpresas;

    // A product has one price row per party: a second row of the same product
    // is told "Produto já cadastrado." and not posted.
    void qFatPrecoClienteFieldsError(TKxField* field);

private:
    void ChecaProdutoRepetido();
};

// The program's instance, made on first use and owned by the application.
TDmCli* DmCli();
// Makes the program's instance once (later calls answer the same one).
TDmCli* CriaDmCli(QObject* owner);
