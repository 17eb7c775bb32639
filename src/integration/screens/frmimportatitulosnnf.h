#pragma once

#include "grfrmpadraowizard.h"

class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QToolButton;

// "Importar Titulos": a semicolon file of receivable or payable titles, one
// title (or one apportionment) a line; the second page imports the lines one
// by one and logs each line's result.
class TFrmImportaTitulosNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmImportaTitulosNNF(QWidget* parent = nullptr);
    ~TFrmImportaTitulosNNF() override;

    // Reads the file and logs every line; the page's show runs it.
    void Processa();

    QLineEdit* edtArquivo;
    QToolButton* btnArquivo;
    QRadioButton* rbReceber;
    QRadioButton* rbPagar;
    QRadioButton* rbReferencia;
    QRadioButton* rbCnpj;
    QRadioButton* rbCodigo;
    QWidget* tbsProc;
    QPlainTextEdit* memLog;

protected:
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;
};
