#pragma once

#include "faturamentorelatorio.h"
#include "grfrmpadraowizard.h"

#include <QDate>

#include <functional>
#include <memory>

class QCheckBox;
class QDateEdit;
class QPushButton;
class TFaturamentoBHandle;
class TKxClientDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxEdit;
class TKxLocateCode;

// What the four billing-against-cancellation wizards share: a filter page
// (period, options, product range or client, operations), a result page with
// the computed rows in a grid, and the printed report. Each wizard is this
// screen with its kind fixed.
class TFrmFaturamentoNNF : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    TFrmFaturamentoNNF(TTipoFaturamento tipo, QWidget* parent);
    ~TFrmFaturamentoNNF() override;

    TTipoFaturamento Tipo() const { return m_tipo; }
    TFaturamentoBHandle* Handle() const { return m_handle.get(); }
    TFaturamentoRelatorio* Relatorio() const { return m_relatorio.get(); }
    bool ClienteWizard() const
    {
        return m_tipo == TTipoFaturamento::Cliente || m_tipo == TTipoFaturamento::ClienteAnalitico;
    }

    // The filter page shown: the operations to choose from, loaded again.
    void tsBeginShow();
    // The result page shown: the report computed.
    void tbsDadosShow();
    // The keys of the ticked operations (all of them with "Todas as
    // Operações"), joined by ","; empty when none is ticked.
    QString Operacoes() const;
    // The checks of the filter page in order; false after the first warning.
    bool Verifica();
    // The rows connected to the report with its header texts; false when no
    // result is open.
    bool PreparaImpressao();
    // Prints: the preview of the report, with printing and PDF.
    void ImprimirClick();

    // The key of the client chosen (0 when none) and the product range.
    int ClienteInicial() const;
    QString ProdutoInicial() const;
    QString ProdutoFinal() const;
    void SetProdutos(const QString& inicial, const QString& ultimo);
    void SetCliente(int cliente);

    // Where the preview goes; tests put their own.
    static std::function<void(const TRelatorioDocumento& documento, const QString& titulo)> Visualiza;

    TKxEdit* dataI;
    QDateEdit* DTInicial;
    TKxEdit* dataF;
    QDateEdit* DTFinal;
    QCheckBox* Pedido;
    QCheckBox* Vendedor;
    QCheckBox* Canceladas;
    QCheckBox* ChkTodosClientes = nullptr;
    TKxLocateCode* fk_produtoinicial = nullptr;
    TKxLocateCode* fk_produtofinal = nullptr;
    TKxLocateCode* fk_clienteInicial = nullptr;
    TKxDbGrid* dbgFatOperNota;
    QCheckBox* cbOperacoes;
    QWidget* tbsDados;
    TKxDbGrid* dbgResultado;
    QPushButton* btnImprimir;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void MontaFiltros();
    void MontaColunas();
    void SaiData(TKxEdit* edit, QDateEdit* picker, bool inicial);
    void Aviso(const QString& texto, QWidget* foco);

    TTipoFaturamento m_tipo;
    std::unique_ptr<TFaturamentoBHandle> m_handle;
    std::unique_ptr<TFaturamentoRelatorio> m_relatorio;
    std::unique_ptr<TKxClientDataSet> m_filtros;
    TKxDataSource* m_dsFiltros;
    TKxDataSource* m_dsOperacoes;
    TKxDataSource* m_dsDados;
    bool m_ativado = false;
};
