#pragma once

#include "confimportacaohandle.h"
#include "grfrmpadraowizard.h"

#include <QVector>

#include <memory>

class QCheckBox;
class QPushButton;
class TFrmVisualizaHtml;

// "Conferência de Importação - Clientes": the checks to run over the party
// register, then the listing of the rows that fail them.
class TfrmConfImpCliNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmConfImpCliNNF(QWidget* parent = nullptr);
    ~TfrmConfImpCliNNF() override;

    // By TConfImportacaoHandle::TVerificacao.
    QVector<QCheckBox*> Verificacoes;
    QCheckBox* chkCNPJInv;
    QCheckBox* chkIEInv;
    QPushButton* btnMarcar;
    QPushButton* btnInverter;
    QPushButton* btnImprimir;
    QWidget* tbsExecute;
    TFrmVisualizaHtml* WebBrowser;

    // The listing's file in the configured temporary folder.
    static QString ArquivoRelatorio();

protected:
    void FormCreate() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void btnMarcarClick();
    void btnInverterClick();
    void btnImprimirClick();
    void tbsExecuteShow();

    std::unique_ptr<TConfImportacaoHandle> m_handle;
};
