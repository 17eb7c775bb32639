#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TEtiquetaImpressaoHandle;
class TKxDataSource;
class TKxDbGrid;
class TLookUpForm;

// "Impressão de Etiqueta de Produto": product labels by code range, physical
// address range, supplier and group, or the items of an incoming note; the
// rows found are marked and printed, each as many times as the copies.
class TFrmEtiquetaProdutoImpressaoNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmEtiquetaProdutoImpressaoNNF(QWidget* parent = nullptr);
    ~TFrmEtiquetaProdutoImpressaoNNF() override;

    TEtiquetaImpressaoHandle* Handle() const { return m_handle.get(); }
    bool ValidaSelecao();
    void tsDadosShow();
    void btnMarcarClick();
    void btnImprimirClick();
    QString ChaveConfig() const;

    QLineEdit* edtProdutoInicial;
    QLineEdit* edtProdutoFinal;
    QLineEdit* edtEnderecoInicial;
    QLineEdit* edtEnderecoFinal;
    // Search forms beside the codes and the physical addresses.
    TLookUpForm* lkProdutoInicial;
    TLookUpForm* lkProdutoFinal;
    TLookUpForm* lkEnderecoInicial;
    TLookUpForm* lkEnderecoFinal;
    QComboBox* cbFornecedor;
    QComboBox* cbGrupoProd;
    QLineEdit* edtNFEntrada;
    QComboBox* cbTipoEtiqueta;
    QComboBox* cbSituacao;
    QComboBox* cbTipo;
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
    int Nota() const;
    void MarcaLinhas();

    std::unique_ptr<TEtiquetaImpressaoHandle> m_handle;
    TKxDataSource* m_dsDados;
    bool m_ativado = false;
};
