#pragma once

#include "business.h"
#include "filhoguardado.h"

class TItemPedidoNotaVendedorParc;

// A salesman's share of an order or note item (child "ComissaoVendedor" of the
// items), as the header's shares are, and whether it is paid on the item value.
class TItemPedidoNotaVendedor : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_pedidonotavendedor = 1,
        fk_itemPedidoNota,
        fk_vendedor,
        escopoComissao,
        percComissao,
        percBaseComissao,
        valorFixoComissao,
        valoritem,
        observacao,
    };

    Q_INVOKABLE explicit TItemPedidoNotaVendedor(QObject* owner = nullptr);
    ~TItemPedidoNotaVendedor() override;

    // The instalments the share is paid on (child "parcela").
    TItemPedidoNotaVendedorParc* GetParcelas() const;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;

private:
    // The child, found once.
    TFilhoGuardado<TItemPedidoNotaVendedorParc> m_filhoParcelas;
};
