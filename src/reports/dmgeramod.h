#pragma once

#include <QObject>

class TKxConnection;
class TKxDataSet;

// The data sets of the document models: the tables and fields the model
// generator offers, the systems and model types they belong to, and the
// import models with their fields, duplicate and fiscal-class lines.
class TDmGeraMod final : public QObject {
    Q_OBJECT
public:
    explicit TDmGeraMod(QObject* owner = nullptr);
    ~TDmGeraMod() override;

    TKxDataSet* qModelo;
    TKxDataSet* qModeloCampo;  // detail of qModelo
    TKxDataSet* qModeloTipo;
    TKxDataSet* qModeloImp;
    TKxDataSet* qModeloImpCampo;  // detail of qModeloImp
    TKxDataSet* qModeloMascara;
    TKxDataSet* qSelModCampo;
    TKxDataSet* qSelModeloImp;
    TKxDataSet* qModeloSistemas;  // detail of qModelo
    TKxDataSet* qModeloRelTipo;   // detail of qModelo
    TKxDataSet* qSistemas;
    TKxDataSet* qModImpCpoDupPag;  // detail of qModeloImp
    TKxDataSet* qModImpCpoDupRec;  // detail of qModeloImp
    TKxDataSet* qModImpCpoCf;      // detail of qModeloImp
    TKxDataSet* qSelModeloDup;

    // Nil: the program's default connection. Closes the data sets.
    void SetConnection(TKxConnection* connection);
};
