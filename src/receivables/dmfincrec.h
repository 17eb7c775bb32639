#pragma once

#include <QObject>

class TKxDataSet;
class TKxDataSource;

// The receivables data module: the title and recurring-template records the
// receivable screens bind to, their pick lists, and the defaults of a new
// title and of a new template. On the default connection; nothing is open at
// start. The program makes one after the login.
class TdmFinCRec final : public QObject {
    Q_OBJECT
public:
    explicit TdmFinCRec(QObject* owner = nullptr);
    ~TdmFinCRec() override;

    TKxDataSet* qCRec;
    TKxDataSet* qSelFinSituacaoCRec;
    TKxDataSet* qCRecDocBaixa;
    TKxDataSet* qSelFinTipoDocCRec;
    TKxDataSet* qSelFinTipoDocCRec_FormaPagto;
    TKxDataSet* qCRecAuto;
    TKxDataSet* qSelInstrucaoCobBanco;
    TKxDataSet* qCRecAutoTitulos;

    TKxDataSource* dsCRec;
    TKxDataSource* dsSelFinSituacaoCRec;
    TKxDataSource* dsSelFinTipoDocCRec;
    TKxDataSource* dsSelFinTipoDocCRec_FormaPagto;
    TKxDataSource* dsCRecAuto;
    TKxDataSource* dsSelInstrucaoCobBanco;

    // A title entered by hand: today's server date, open, the session company,
    // the manual origin, document type 100, index "R$", this month as reference.
    void qCRecAfterInsert();
    // A template entered by hand: receivable, open, the session company and user.
    void qCRecAutoAfterInsert();
};

// The program-wide instance, made on first use.
TdmFinCRec* DmFinCRec();
