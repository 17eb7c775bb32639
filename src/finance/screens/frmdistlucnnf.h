#pragma once

#include "grfrmpadraowizard.h"

#include <functional>
#include <memory>

class QDateEdit;
class QPushButton;
class QTableWidget;
class TDistLucBufferHandle;
class TRelatorio;
class TRelatorioDocumento;

// "Distribuição de Lucros": the period and the companies, the calculation,
// and its report (header with the period and the first three companies, the
// totals, one line per rule), previewed, printed or written as PDF.
class TFrmDistLucNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TFrmDistLucNNF(QWidget* parent = nullptr);
    ~TFrmDistLucNNF() override;

    QDateEdit* edPeriodoInicial;
    QDateEdit* edPeriodoFinal;
    QTableWidget* grdEmpresas;  // "Seleciona", "Código", "Razão Social"
    QWidget* tsProcessando;
    QPushButton* btnImprimir;

    TDistLucBufferHandle* Handle() const { return m_handle.get(); }
    // The ticked companies' keys, in grid order, joined with ",".
    QString EmpresasMarcadas() const;
    // The report over the handle's last run.
    std::unique_ptr<TRelatorio> Relatorio() const;
    void CarregaEmpresas();
    void Processa();
    void btnImprimirClick();

    // Shows the report's preview (print, PDF); tests put their own.
    static std::function<void(const TRelatorioDocumento&)> Visualiza;

protected:
    void PaginaExibida(QWidget* sheet) override;

private:
    std::unique_ptr<TDistLucBufferHandle> m_handle;
};
