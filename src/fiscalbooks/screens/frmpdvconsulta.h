#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QComboBox;
class QPushButton;
class QSpinBox;
class QTextBrowser;
class TfraPeriodo;
class TPDVConsultaHandle;

// "Consulta Dados MFD": the imported printer days of a company, a period and
// optionally one machine, as a page shown here, printed, or opened in the
// desktop's browser where the configuration asks for it.
class TfrmPDVConsulta final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TfrmPDVConsulta(QWidget* parent = nullptr);
    ~TfrmPDVConsulta() override;

    QWidget* tsParametros;
    QWidget* tsPesquisa;
    QSpinBox* pkEmpresa;
    QComboBox* PK_ECFLISTA;  // the session company's machines; the first entry is all of them
    TfraPeriodo* Periodo;
    QTextBrowser* WebBrowser;
    QPushButton* btnImprimir;

    TPDVConsultaHandle* Handle() const { return m_handle.get(); }
    QString Pagina() const { return m_pagina; }

    void CarregaMaquinas();
    void Pesquisa();
    void btnImprimirClick();

protected:
    void FormCreate() override;
    void PaginaExibida(QWidget* sheet) override;

private:
    std::unique_ptr<TPDVConsultaHandle> m_handle;
    QString m_pagina;
};
