#pragma once

#include "business.h"

class TComissoesTabPrecoItem;

// A commission table of a price table: for each company activity of the
// seller and product group, the percentage the commission calculation looks
// up. Created active and stamped with its creation date and time.
class TComissoesTabPreco : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        PK_ComissoesTabPreco = 1,
        DataGeracao,
        Fk_TabPreco,
        Ativo,
        DESCRICAO,
    };

    Q_INVOKABLE explicit TComissoesTabPreco(QObject* owner = nullptr);
    ~TComissoesTabPreco() override;

    TComissoesTabPrecoItem* GetItens() const;

    static const QString MsgSemTabelaPreco;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
    bool Validate() override;
};
