#pragma once

#include "grfrmpadraowizard.h"

#include <functional>
#include <memory>

class QCheckBox;
class QDateEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TMapaResumoECFHandle;

// "Mapa Resumo ECF": the imported printer days of a shop and period; printing
// numbers every day of the period and prints the chosen printers' maps.
class TFrmMapaResumoECF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TFrmMapaResumoECF(QWidget* parent = nullptr);
    ~TFrmMapaResumoECF() override;

    QWidget* tsFiltro;
    QWidget* tsMapas;
    QSpinBox* pk_empresas;
    QDateEdit* dtpInicial;
    QDateEdit* dtpFinal;
    QCheckBox* chkTodos;
    QTableWidget* dbgMapaDisponivel;
    QPushButton* btnImprimir;
    QPushButton* btnPdf;

    TMapaResumoECFHandle* Handle() const { return m_handle.get(); }
    // Where the PDF goes; tests put their own.
    static std::function<QString(QWidget*)> EscolhePdf;

    void Consulta();
    void Imprime(const QString& pdf = QString());

protected:
    void FormCreate() override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void MostraMapas();

    std::unique_ptr<TMapaResumoECFHandle> m_handle;
    bool m_preenchendo = false;
};
