#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

class QWidget;
class TKxDBEdit;
class TLabelDBEdit;
class TVeiculosMarca;

// "Marcas": the vehicle brands. Opened from the menu entry of the vehicle
// types it is the same register under the caption "Tipo de Veículo".
class TfrmVeiculosMarca : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    explicit TfrmVeiculosMarca(QWidget* parent = nullptr);
    ~TfrmVeiculosMarca() override;

    TVeiculosMarca* Marca() const { return m_marca; }

    QWidget* pnlDados;
    TKxDBEdit* edtCodigo;
    TLabelDBEdit* edtDescricao;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormActivate() override;

private:
    void AtualizaPainel();

    TVeiculosMarca* m_marca;
};
