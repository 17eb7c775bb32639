#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"
#include "kxvalues.h"

class QLineEdit;
class TDespesa;
class TKxDBEdit;
class TKxLocateCode;

// The split of an expense over appropriations and cost centres. A new row
// starts with the value not yet split; "% Rateio" and "Valor Rateio" follow
// each other.
class TFraDespesaApropRateio final : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TFraDespesaApropRateio(QWidget* owner = nullptr);
    ~TFraDespesaApropRateio() override;

    void SetDespesa(TDespesa* despesa) { m_despesa = despesa; }

    TKxLocateCode* lcApropFinan;
    TKxLocateCode* lcCentroCusto;
    QLineEdit* edtPercRateio;
    TKxDBEdit* edtValorRateio;

    void ToolNavigatorBeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigatorAfterManagerRec(int operation, bool erroTrans) override;
    // "% Rateio" left: the row's value from the percentage of the expense's value.
    void edtPercRateioExit();
    // The percentage the row's value is of the expense's value.
    void MostraPercentual();

private:
    // The header's checks before a row is added or edited; false after showing the first failure.
    bool ValidaCabecalho();
    TKxDecimal ValorDespesa() const;

    TDespesa* m_despesa = nullptr;
    TKxDecimal m_restante;
};
