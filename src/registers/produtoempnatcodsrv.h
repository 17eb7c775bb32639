#pragma once

#include "business.h"

// The municipal service code a company uses for a product under one CFOP, read
// by the service-invoice and fiscal-book areas.
class TProdutoEmpNatCodSrv : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_produtoEmpNatCodSrv = 1,
        fk_empresa,
        fk_produto,
        fk_cfop,
        fk_codSrv,
    };

    Q_INVOKABLE explicit TProdutoEmpNatCodSrv(QObject* owner = nullptr);
    ~TProdutoEmpNatCodSrv() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
