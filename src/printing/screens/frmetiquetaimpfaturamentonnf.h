#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TEtiquetaImpressaoHandle;
class TKxDataSource;
class TKxDbGrid;
class TKxEdit;

// "Impressão de Etiqueta para Faturamento": labels of the parties of the
// session company's billed notes in a number and issue-date range, one per
// note or one per client.
class TFrmEtiquetaImpFaturamentoNNF : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmEtiquetaImpFaturamentoNNF(QWidget* parent = nullptr);
    ~TFrmEtiquetaImpFaturamentoNNF() override;

    TEtiquetaImpressaoHandle* Handle() const { return m_handle.get(); }
    bool ValidaSelecao();
    void tsDadosShow();
    void btnMarcarClick();
    void btnImprimirClick();
    void NotaExit(QLineEdit* edit);
    QString ChaveConfig() const;

    QComboBox* cbTipoEtiqueta;
    QLineEdit* edtNotaInicial;
    QLineEdit* edtNotaFinal;
    TKxEdit* edtDataInicial;
    QDateEdit* dtpDataInicial;
    TKxEdit* edtDataFinal;
    QDateEdit* dtpDataFinal;
    QCheckBox* ckbPorCliente;
    QSpinBox* seCopias;
    QWidget* tsDados;
    TKxDbGrid* dbgDados;
    QPushButton* btnMarcar;
    QPushButton* btnImprimir;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void MarcaLinhas();

    std::unique_ptr<TEtiquetaImpressaoHandle> m_handle;
    TKxDataSource* m_dsDados;
    bool m_ativado = false;
};

// The same for notes billed from rental contracts: one label per note.
class TFrmEtiquetaImpFaturamentoContServicoNNF final : public TFrmEtiquetaImpFaturamentoNNF {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmEtiquetaImpFaturamentoContServicoNNF(QWidget* parent = nullptr);
};
