#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QComboBox;
class QPushButton;
class QSpinBox;
class TEtiquetaImpressaoHandle;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;

// "Impressão de Etiqueta": address labels of clients, suppliers, carriers or
// salesmen by key range, on the chosen label data configuration; the rows
// found are marked in a grid and printed, each as many times as the copies.
class TFrmEtiquetaImpressaoNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmEtiquetaImpressaoNNF(QWidget* parent = nullptr);
    ~TFrmEtiquetaImpressaoNNF() override;

    TEtiquetaImpressaoHandle* Handle() const { return m_handle.get(); }
    // The checks of "Avançar": false after showing the first that fails.
    bool ValidaSelecao();
    void tsDadosShow();
    void btnMarcarClick();
    void btnImprimirClick();
    QString ChaveConfig() const;

    TKxLocateCode* lcCliForInicial;
    TKxLocateCode* lcCliForFinal;
    QComboBox* cbTipoEtiqueta;
    QComboBox* cbTipoPessoa;
    QComboBox* cbSituacao;
    QComboBox* cbOrdem;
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
    int Codigo(const char* campo) const;
    void MarcaLinhas();
    void CondicaoPesquisa();

    std::unique_ptr<TEtiquetaImpressaoHandle> m_handle;
    std::unique_ptr<TKxDataSet> m_selecao;
    TKxDataSource* m_dsSelecao;
    TKxDataSource* m_dsDados;
    bool m_ativado = false;
};
