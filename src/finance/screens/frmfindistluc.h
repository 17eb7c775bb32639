#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

class QGroupBox;
class TFinDistLuc;
class TKxDBEdit;
class TKxDbCheckBox;

// "Distribuição de Lucros": the profit distribution rules of the companies.
class TfrmFinDistLuc final : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    explicit TfrmFinDistLuc(QWidget* parent = nullptr);
    ~TfrmFinDistLuc() override;

    TFinDistLuc* Regra() const { return m_regra; }

    QGroupBox* gbDados;
    TKxDBEdit* pk_distribuicaolucro;
    TKxDBEdit* Descritivo;
    TKxDBEdit* percentual;
    TKxDbCheckBox* abatertotal;
    TKxDBEdit* Ordem;

protected:
    void FormCreate() override;
    void FormActivate() override;

private:
    void DSStateChange();

    TFinDistLuc* m_regra = nullptr;
};
