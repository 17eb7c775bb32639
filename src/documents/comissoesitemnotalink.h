#pragma once

#include "business.h"

// Link of a commission line to the note item it comes from (child
// "ComissoesItemNotaLink"); it lives and dies with the line.
class TComissoesItemNotaLink : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_ComissaoItemNotaLink = 1,
        fk_Comissao,
        fk_itemPedidoNota,
    };

    Q_INVOKABLE explicit TComissoesItemNotaLink(QObject* owner = nullptr);
    ~TComissoesItemNotaLink() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
