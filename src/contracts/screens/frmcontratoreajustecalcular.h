#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTextBrowser;
class TContratoManutencaoReajusteHandle;
class TEnvironmentPesist;
class TKxClientDataSet;
class TKxDataSource;
class TKxDbGrid;

// "Reajustar Contratos": adjusts by index the contracts due up to a date,
// or only simulates; an e-mail run tells the clients and saves nothing. The
// result is shown and kept as the check list "Reajuste.html".
class TFrmContratoReajusteCalcular : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmContratoReajusteCalcular(QWidget* parent = nullptr);
    ~TFrmContratoReajusteCalcular() override;

    TContratoManutencaoReajusteHandle* Processo() const { return m_processo.get(); }
    QString Pagina() const { return m_pagina; }

    // "Enviar E-MAIL sobre Reajustes" or "Receber cópia" clicked.
    void EmailClick();
    void CarregaClientes();
    void MarcaLinha(int linha, bool marcada);
    void TodosDaListaClick();
    void Processa();
    void GeraPagina();
    void btnImprimirClick();

    QWidget* tsClientes;
    QWidget* tsReajustados;
    QWidget* tsImpressao;
    QSpinBox* Empresa;
    QDateEdit* edtData;
    QCheckBox* chkSimulacao;
    QCheckBox* chkEnviaEmail;
    QComboBox* cbPeriodoCobranca;
    QGroupBox* grpEmail;
    QCheckBox* chkCopia;
    QComboBox* cbDepto;
    QLineEdit* edtAssunto;
    QPlainTextEdit* memCorpo;
    QCheckBox* chkTodosClientes;
    QCheckBox* chkTodosDaLista;
    QTableWidget* grdClientes;
    QLabel* lblClientes;
    TKxDbGrid* grdReajustados;
    QTextBrowser* WebBrowser;
    QPushButton* btnImprimir;

protected:
    void FormCreate() override;
    void PaginaExibida(QWidget* sheet) override;

private:
    std::unique_ptr<TContratoManutencaoReajusteHandle> m_processo;
    std::unique_ptr<TKxClientDataSet> m_reajustados;
    TKxDataSource* m_dsReajustados;
    TEnvironmentPesist* m_ambiente = nullptr;
    QString m_pagina;
    bool m_marcando = false;
};
