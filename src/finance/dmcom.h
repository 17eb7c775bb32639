#pragma once

#include <QObject>

class TKxDataSet;
class TKxDataSource;

// The commercial data module: the company record and the list of companies
// that the company register and the fiscal screens choose from, on the default
// connection. None is open at start; each screen opens what it needs and closes
// it on leaving. The program makes one after the login and keeps it to the end.
class TDmCom final : public QObject {
    Q_OBJECT
public:
    explicit TDmCom(QObject* owner = nullptr);
    ~TDmCom() override;

    TKxDataSet* qEmpresa;
    TKxDataSet* qSelEmpresa;

    TKxDataSource* DsEmpresa;
    TKxDataSource* DsSelEmpresa;
};

// The program-wide instance, made on first use.
TDmCom* DmCom();
