#pragma once

#include <QObject>

class TKxDataSet;
class TKxDataSource;

// The payables data module: the title, write-off, payment-instruction and
// fixed-expense records the payables screens bind to, their pick lists, and
// the defaults of a new title and of a new template. On the default
// connection; nothing is open at start. The program makes one after the login.
class TdmFinCPag final : public QObject {
    Q_OBJECT
public:
    explicit TdmFinCPag(QObject* owner = nullptr);
    ~TdmFinCPag() override;

    TKxDataSet* qCPag;
    TKxDataSet* qSelFinSituacaoCPag;
    TKxDataSet* qSelFinTipoDocCPag;
    TKxDataSet* qSelFinTipoDocCPag_FormaPagto;
    TKxDataSet* qCPagDocBaixa;
    TKxDataSet* qSelFinCPagInstrPagto;
    TKxDataSet* qCPagInstrPagto;
    TKxDataSet* qCPagAuto;
    TKxDataSet* qCPagAutoTitulos;

    TKxDataSource* dsCPag;
    TKxDataSource* dsSelFinSituacaoCPag;
    TKxDataSource* dsSelFinTipoDocCPag;
    TKxDataSource* dsSelFinTipoDocCPag_FormaPagto;
    TKxDataSource* dsSelFinCPagInstrPagto;
    TKxDataSource* dsCPagAuto;

    // A title typed by hand: today's server date, pending, the session
    // company, the manual origin, document type 100, index "R$", this month
    // and year as reference.
    void qCPagAfterInsert();
    // A fixed-expense template typed by hand: expense, pending, the session
    // company and the logged user.
    void qCPagAutoAfterInsert();
};

// The program-wide instance, made on first use.
TdmFinCPag* DmFinCPag();
