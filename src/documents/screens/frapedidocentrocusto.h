#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"

#include "kxvalues.h"

class QLabel;
class QPushButton;
class QLineEdit;
class TKxEdit;
class TItemCentroCusto;
class TItemPedidoNota;
class TKxDataSet;
class TKxDBEdit;
class TKxLocateCode;
class TPedidoNota;

// How one order or note item is split over cost centres. Rows store a part of
// the item's quantity; percentage and value are derived here and never stored.
class TFraPedidoCentroCusto : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TFraPedidoCentroCusto(QWidget* owner = nullptr);
    ~TFraPedidoCentroCusto() override;

    void SetCentroCustos(TItemCentroCusto* centroCustos);
    void SetDataSetMestre(TKxDataSet* dataSet);

    bool CentroCustoSemAprop() const { return m_semAprop; }
    TItemPedidoNota* GetItem() const;
    TPedidoNota* GetDocumento() const;

    // --- handlers (false when the typed value was refused and kept the focus)
    bool PercRateioExit();
    void QuantidadeExit();
    bool lblVlrRateioExit();
    // The rows of an apportionment table appended to the list.
    void lkCCAfterExecute(int rateio);
    void dsDataChange();
    void dsStateChange();
    void FK_CENTROCUSTOBeforeSearch();
    void ToolNavigatorBeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigatorAfterManagerRec(int operation, bool erroTrans) override;

    QPushButton* lkCC = nullptr;
    TKxLocateCode* FK_CENTROCUSTO = nullptr;
    TKxDBEdit* Quantidade = nullptr;
    TKxEdit* PercRateio = nullptr;
    TKxEdit* lblVlrRateio = nullptr;
    QLineEdit* QtdeTotal = nullptr;
    QLineEdit* TotalRateio = nullptr;
    QLineEdit* Diferenca = nullptr;
    QLineEdit* PercTotal = nullptr;

private:
    TKxDecimal QtdeItem() const;
    TKxDecimal TotalItem() const;
    int ApropFinanItem() const;
    void MostraTotais();

    TItemCentroCusto* m_centroCustos = nullptr;
    bool m_semAprop = false;
    // Summing the rows moves the list, which tells the frame again.
    bool m_mostrando = false;
};
