#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

class QWidget;
class TDespesa;
class TFraDespesaApropRateio;
class TKxDBEdit;
class TKxLocateCode;

// "Despesas": expenses entered one by one with their split; no expense is
// deleted here, and one whose title was made is not changed.
class TFrmDespesa : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmDespesa(QWidget* parent = nullptr);
    ~TFrmDespesa() override;

    TDespesa* Despesa() const { return m_despesa; }

    QWidget* pnlDados;
    TKxDBEdit* edtCodigo;
    TKxDBEdit* edtData;
    TKxLocateCode* lcDespesa;
    TKxDBEdit* edtValor;
    TKxLocateCode* lcStatus;
    TKxDBEdit* edtObs;
    TFraDespesaApropRateio* fraRateio;

    // Each activation lists the expenses again.
    void FormActivate() override;

protected:
    void FormCreate() override;

private:
    void AtualizaPainel();

    TDespesa* m_despesa = nullptr;
    bool m_pesquisaPronta = false;
};
