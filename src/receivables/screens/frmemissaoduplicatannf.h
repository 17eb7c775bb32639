#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TDuplicataBufferHandle;
class TKxDataSource;
class TKxDbGrid;
class TLookUpForm;

// "Emissão de Duplicatas": lists the titles of issued outgoing notes by note
// range or emission dates and prints a duplicata for each marked title.
class TFrmEmissaoDuplicataNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TFrmEmissaoDuplicataNNF(QWidget* parent = nullptr);
    ~TFrmEmissaoDuplicataNNF() override;

    // "Filtro"
    QLineEdit* NotaI;
    QLineEdit* NotaF;
    TLookUpForm* notaInicial;
    TLookUpForm* notaFinal;
    QRadioButton* RadioButton1;  // "Por Nota"
    QRadioButton* RadioButton2;  // "Por Emissão"
    QLineEdit* EmissaoI;
    QLineEdit* EmissaoF;
    QDateEdit* EmissaoInicial;
    QDateEdit* EmissaoFinal;
    QComboBox* cbOrdenacao;
    // "Dados"
    QWidget* tsDados;
    TKxDbGrid* dbgDuplicatas;
    QPushButton* BitBtn1;  // "Marcar Todos"
    QPushButton* BitBtn2;  // "Desmarcar Todos"
    QPushButton* BitBtn3;  // "Imprimir"

    TDuplicataBufferHandle* Handle() const { return m_handle.get(); }

    void tsDadosShow();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void RadioButton1Click();
    void RadioButton2Click();

protected:
    void PaginaExibida(QWidget* sheet) override;

private:
    std::unique_ptr<TDuplicataBufferHandle> m_handle;
    TKxDataSource* m_ds;
    int m_empresa = 0;
};
