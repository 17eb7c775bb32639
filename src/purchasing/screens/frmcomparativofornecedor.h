#pragma once

#include "grfrmpadraowizard.h"

class QPushButton;
class QTextBrowser;

// "Comparativo de Fornecedores.": the comparison page of a quotation's
// offers, printed through the print preview, or opened in the desktop's
// browser where the installation works on the web platform.
class TFrmComparativoFornecedor : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TFrmComparativoFornecedor(const QString& arquivo, QWidget* parent = nullptr);
    ~TFrmComparativoFornecedor() override;

    // Shows the page written in the file, modally.
    static void Executa(const QString& arquivo);

    bool NoBrowser() const { return m_noBrowser; }
    void btnImprimirClick();

    QTextBrowser* Browser = nullptr;
    QPushButton* btnImprimir = nullptr;

private:
    QString m_arquivo;
    bool m_noBrowser = false;
};
