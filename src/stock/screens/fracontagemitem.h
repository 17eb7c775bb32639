#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"

class TKxDBEdit;
class TKxLocateCode;

// The counted products of one round of a stock count: the three tabs of the
// count screen each hold one, over the same items, bound to the columns of
// their round.
class TfraContagemItem : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TfraContagemItem(QWidget* owner = nullptr);
    ~TfraContagemItem() override;

    TKxLocateCode* FK_Produto;
    TKxDBEdit* Contagem;
    TKxDBEdit* DataContagem;
    TKxDBEdit* Responsavel;

    // Binds the edits to the round's quantity, date and responsible (1 to 3).
    void SetRodada(int rodada);
    void ToolNavigatorAfterManagerRec(int operation, bool erroTrans) override;

private:
    void dsStateChange();
};
