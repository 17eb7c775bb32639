#pragma once

#include "business.h"

// The notes a note refers to (child "NotaLink" of a note): a charge-only
// return ties the new note to the note it returns.
class TNotaLink : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        PK_NotaLink = 1,
        pk_PedidoNota,
        fk_PedidoNota,
    };

    Q_INVOKABLE explicit TNotaLink(QObject* owner = nullptr);
    ~TNotaLink() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
