#pragma once

#include "business.h"

// An instalment of the document on which a salesman's share is paid.
class TPedidoNotaVendedorParc : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_PedidonotavendedorParc = 1,
        fk_PedidoNotaVendedor,
        parcela,
    };

    Q_INVOKABLE explicit TPedidoNotaVendedorParc(QObject* owner = nullptr);
    ~TPedidoNotaVendedorParc() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
