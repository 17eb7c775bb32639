#pragma once

#include "business.h"

class TCartaCorrecaoItem;

// The paper correction letter of an issued outgoing note or a received
// incoming note: its date and the occurrences found (child "Itens"). The
// electronic letter of the NF-e is another process.
class TCartaCorrecao : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        pk_CartaCorrecao = 1,
        fk_Nota,
        Data,
        Saida,
    };

    Q_INVOKABLE explicit TCartaCorrecao(QObject* owner = nullptr);
    ~TCartaCorrecao() override;

    TCartaCorrecaoItem* GetItens() const;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
