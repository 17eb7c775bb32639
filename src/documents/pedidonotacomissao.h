#pragma once

#include "business.h"
#include "filhoguardado.h"

#include <QPointer>

class TPedidoNotaComissaoItem;
class TVendedor;

// The commission of one salesman on an order or note (child "Comissao" of the
// header), with the commission of each item below it (child "Items").
class TPedidoNotaComissao : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_pedidonotacomissao = 1,
        fk_pedidonota,
        fk_vendedor,
        percBase,
        percComissao,
        vlrBase,
        vlrProdutos,
        vlrComissao,
        refactory,
    };

    Q_INVOKABLE explicit TPedidoNotaComissao(QObject* owner = nullptr);
    ~TPedidoNotaComissao() override;

    TPedidoNotaComissaoItem* GetItems() const;
    // The seller settings of the row's salesman; nil when the party has none.
    TVendedor* GetVendedor();

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;

private:
    QPointer<TVendedor> m_vendedor;
    // The child, found once.
    TFilhoGuardado<TPedidoNotaComissaoItem> m_filhoItems;
};
