#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QComboBox;
class QLabel;
class QSpinBox;
class QTableWidget;
class TContratoManutencaoReajusteHandle;

// "Cancelar Reajuste": lists the contracts adjusted in a month and, on
// Finalizar, cancels those adjustments (each item's latest only) in one
// transaction.
class TFrmContratoCancelarReajuste : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmContratoCancelarReajuste(QWidget* parent = nullptr);
    ~TFrmContratoCancelarReajuste() override;

    TContratoManutencaoReajusteHandle* Processo() const { return m_processo.get(); }
    // "MM/YYYY" of the chosen month and year ("00" when no month).
    QString MesAno() const;
    void CarregaReajustes();

    QWidget* tsUltimo;
    QSpinBox* Empresa;
    QComboBox* cbMes;
    QComboBox* cbAno;
    QTableWidget* grdContratos;
    QLabel* lblClientes;

protected:
    void FormCreate() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    std::unique_ptr<TContratoManutencaoReajusteHandle> m_processo;
};
