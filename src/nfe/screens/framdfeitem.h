#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"

class QPushButton;
class TKxLocateCode;

// "NF-e's relacionadas": the authorised NF-e a manifest carries, chosen one
// by one ("NF-e") or many at once ("Varios").
class TFraMDFeItem final : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TFraMDFeItem(QWidget* owner = nullptr);
    ~TFraMDFeItem() override;

    // The notes a manifest may carry: authorised (status 2) with an NF-e key,
    // of the session company.
    static QString CondicaoNotas();
    // Each item's Chv_nfe from its note.
    void PreencheChaves();
    void SpeedButton1Click();

    TKxLocateCode* Fk_PedidoNota = nullptr;
    QPushButton* SpeedButton1 = nullptr;

    void ToolNavigatorBeforeManagerRec(int operation, bool& trap) override;

private:
    void dsStateChange();
};
