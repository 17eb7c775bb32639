#pragma once

#include "business.h"

class TPedidoNotaVendedorParc;

// A salesman's share of an order or note (child "Vendedor" of the header): on
// which instalments (escopoComissao "0" all, "1" from the listed one on, "2"
// only the listed ones), at what percent and base, or a fixed value.
class TPedidoNotaVendedor : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_pedidonotavendedor = 1,
        fk_PedidoNota,
        fk_vendedor,
        escopoComissao,
        percComissao,
        percBaseComissao,
        valorFixoComissao,
        observacao,
    };

    Q_INVOKABLE explicit TPedidoNotaVendedor(QObject* owner = nullptr);
    ~TPedidoNotaVendedor() override;

    // The instalments the share is paid on (child "parcela").
    TPedidoNotaVendedorParc* GetParcelas() const;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
