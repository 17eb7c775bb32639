#pragma once

#include "grfrmpadraowizard.h"

#include <QStringList>

#include <memory>

class QPushButton;
class QTextBrowser;
class TfraPeriodo;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;

// "Relatório de Carteira Realizada de Pedidos por Vendedor": the receivable
// titles of the orders each chosen seller sold, in the chosen companies and
// period, as an HTML page shown in the wizard and printable from there.
class TFrmRelatorioTitulosPorConsultora final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmRelatorioTitulosPorConsultora(QWidget* parent = nullptr);
    ~TFrmRelatorioTitulosPorConsultora() override;

    // The chosen keys, in the order they were ticked.
    const QStringList& Vendedores() const { return m_vendedores; }
    const QStringList& Empresas() const { return m_empresas; }
    // The page written by the last report; empty before the first.
    const QString& Arquivo() const { return m_arquivo; }
    TKxDataSet* DadosVendedores() const { return m_qVendedores.get(); }
    TKxDataSet* DadosEmpresas() const { return m_qEmpresas.get(); }

    // Handlers, also for tests.
    void btnTodosVendedoresClick(bool marca);
    void btnTodasEmpresasClick(bool marca);
    void tsRelatorioShow();
    void btnImprimirClick();

    TKxDbGrid* grdVendedores;
    QPushButton* btnTodosVendedores;
    QPushButton* btnNenhumVendedor;
    TfraPeriodo* fraPeriodo;
    TKxDbGrid* grdEmpresas;
    QPushButton* btnTodasEmpresas;
    QPushButton* btnNenhumaEmpresa;
    QWidget* tsRelatorio;
    QTextBrowser* Browser;
    QPushButton* btnImprimir;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Marca(TKxDbGrid* grid, QStringList& chaves);
    void MarcaTodos(TKxDbGrid* grid, bool marca);
    void ApagaArquivo();

    std::unique_ptr<TKxDataSet> m_qVendedores;
    std::unique_ptr<TKxDataSet> m_qEmpresas;
    TKxDataSource* m_dsVendedores;
    TKxDataSource* m_dsEmpresas;
    QStringList m_vendedores;
    QStringList m_empresas;
    QString m_arquivo;
    bool m_ativado = false;
};
