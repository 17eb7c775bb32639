#pragma once

#include "business.h"
#include "sqlcomando.h"

// A profit distribution rule of a company (DISTRIBUICAOLUCRO): a share in
// percent, applied in its order; "Abater Total" takes the share out of the
// base before the following rules. A new rule takes the session's company.
class TFinDistLuc : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        Pk_DistribuicaoLucro = 1,
        Descritivo,
        Fk_Empresa,
        Percentual,
        AbaterTotal,
        Ordem,
    };

    Q_INVOKABLE explicit TFinDistLuc(QObject* owner = nullptr);
    ~TFinDistLuc() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
};

// The rules' statement: every column the register and the calculation read,
// of the companies listed (keys separated by commas; blank: all).
class TFinDistLucDAO final {
public:
    TFinDistLucDAO() = delete;
    static TSqlComando SqlDistribuicaoLucro(const QString& empresas);
};

// What the register screen asks of the rules.
class TFinDistLucFacade final {
public:
    TFinDistLucFacade() = delete;
    static TSqlComando SqlDistribuicaoLucro(const QString& empresas) { return TFinDistLucDAO::SqlDistribuicaoLucro(empresas); }
};
