#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"

class TKxDBEdit;
class TKxLocateCode;

// The split of a purchase-request item's quantity over cost centres (child
// "Custo"); the centres offered are active ones of the request's company or
// of the session company's head office.
class Tfrascitemcusto : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit Tfrascitemcusto(QWidget* owner = nullptr);
    ~Tfrascitemcusto() override;

    // The request the cost rows belong to (owner of their item); nil unbound.
    TBusiness* SolicitacaoDoCusto() const;
    // The look-up's condition for the current request.
    QString CondicaoCentroCusto() const;

    TKxLocateCode* FK_CENTROCUSTO = nullptr;
    TKxDBEdit* Quantidade = nullptr;

private:
    void dsStateChange();
};
