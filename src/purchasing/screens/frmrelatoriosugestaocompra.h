#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QPushButton;
class QTextBrowser;
class TKxClientDataSet;
class TKxDataSource;
class TKxLocateCode;

// "Relatório de Sugestão de Compra": the products of a stock place below
// their minimum, with what to buy, as a page; the page's file goes away with
// the wizard.
class TFrmRelatorioSugestaoCompra final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmRelatorioSugestaoCompra(QWidget* parent = nullptr);
    ~TFrmRelatorioSugestaoCompra() override;

    int LocalEstoque() const;
    void SetLocalEstoque(int local);
    // The page written; empty until the report page was entered.
    QString Arquivo() const { return m_arquivo; }

    // Handlers, also for tests.
    void tsRelatorioShow();
    void btnImprimirClick();

    QWidget* tsRelatorio;
    TKxLocateCode* fk_LocalEstoque;
    QTextBrowser* Browser;
    QPushButton* btnImprimir;

protected:
    void FormCreate() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ApagaArquivo();

    std::unique_ptr<TKxClientDataSet> m_parametros;
    TKxDataSource* m_dsParametros;
    QString m_arquivo;
};
