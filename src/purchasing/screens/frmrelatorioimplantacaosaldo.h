#pragma once

#include "grfrmpadraowizard.h"

class QPushButton;
class QTextBrowser;
class TDataMascarada;

// "Relatorio de Implantação de Saldo.": the stock's opening-balance entries
// of a period, as a page.
class TFrmRelatorioImplantacaoSaldo final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmRelatorioImplantacaoSaldo(QWidget* parent = nullptr);
    ~TFrmRelatorioImplantacaoSaldo() override;

    QString Arquivo() const { return m_arquivo; }

    // Handlers, also for tests.
    void tsRelatorioShow();
    void btnImprimirClick();

    QWidget* tsRelatorio;
    TDataMascarada* dtInicial;
    TDataMascarada* dtFinal;
    QTextBrowser* Browser;
    QPushButton* btnImprimir;

    // Where the listing is written: tests give their own folders; empty
    // ones are the program's.
    QString PastaPrograma;
    QString PastaDados;

protected:
    void FormCreate() override;
    void PaginaExibida(QWidget* sheet) override;

private:
    QString m_arquivo;
};
