#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"

class TKxDBEdit;
class TKxLocateCode;

// The product lines of an FCI registration with their values and FCI number.
class TFraRegFciItem final : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TFraRegFciItem(QWidget* owner = nullptr);
    ~TFraRegFciItem() override;

    // Entering the import content: the imported part over the sales, in
    // percent with two decimals; kept when there are no sales.
    void CalculaPercentual();
    // The kind of the registration: the sale values only for industrialisation.
    void SetIndustrializacao(bool industrializacao);

    TKxLocateCode* FK_PRODUTO;
    TKxDBEdit* edtVlrVendas;
    TKxDBEdit* edtVlrParcImport;
    TKxDBEdit* edtPercImportado;
    TKxDBEdit* edtCodigoFci;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ToolNavigatorAfterManagerRec(int operation, bool erroTrans) override;
};
