#pragma once

#include "grfrmpadraowizard.h"

#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class TKxClientDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;
class TKxMemo;
class TNotaSaida;
class TPedidoSaidaAtendimentoHandle;

// "Atendimento de Pedidos Pendentes": bills released orders. The user picks
// the company, the cut-off date, the series and maybe one order; then the
// clients; reviews what each order item gets from stock; sees the notes that
// will be made; saves them (one transaction) and issues them under the
// series' lock file. Every step is the handle's; the screen only walks it.
class TfrmFaturarPedidoSaida final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmFaturarPedidoSaida(QWidget* parent = nullptr);
    ~TfrmFaturarPedidoSaida() override;

    // Opens the wizard modally on the company (0: the session's) and, when
    // given, one order number.
    static void Executa(int empresa, const QString& numeroPedido);

    // What the screen opens outside itself; tests put their own here.
    struct THooks {
        // "Detalhes da Nota": the outgoing-note screen on the note in memory.
        std::function<void(TNotaSaida* nota)> DetalhesNota;
        // "Preview da Nota" of a series other than NF-e: the note printed
        // again without billing, the text shown.
        std::function<void(TNotaSaida* nota)> PreviewNota;
        // The same for an NF-e series: the DANFE preview.
        std::function<void(qint64 nota)> PreviewNFe;
    };
    static THooks Hooks;

    TPedidoSaidaAtendimentoHandle* Handle() const { return m_handle.get(); }
    bool NotasNaoSalvas() const { return m_notasNaoSalvas; }

    // Handlers, also for tests.
    void PedidoEspecificoClick();
    void TodosClientesClick();
    void Filtrar();
    void QtdFaturarExit();
    void TentarAtender();
    void CancelarAtendimento();
    void DetalhesNota();
    void PreviewNota();

    QWidget* tbsSelClientes;
    QWidget* tbsPedidos;
    QWidget* tbsFaturando;
    QWidget* tbsImprimir;
    QWidget* tbsFinal;

    TKxLocateCode* lcEmpresa;
    QDateEdit* dtProgramados;
    QLineEdit* edtNumeroPedido;
    QCheckBox* chkPedidoEspecifico;
    TKxLocateCode* lcSerie;
    QCheckBox* chkAtendimentoAutomatico;

    TKxDbGrid* grdClientes;
    QCheckBox* chkTodosClientes;
    QLineEdit* edtLetraInicial;
    QLineEdit* edtLetraFinal;
    QPushButton* btnFiltrar;
    QLabel* lblQtdClientes;

    TKxDbGrid* grdPedidos;
    TKxDbGrid* grdItens;
    QLineEdit* edtUnidade;
    TKxMemo* memDescricao;
    QLineEdit* edtQtdFaturar;
    QLineEdit* edtValorUnitario;
    QCheckBox* chkAgrupar;
    QPushButton* btnTentarAtender;
    QPushButton* btnCancelarAtendimento;
    QLabel* lblQtdPedidos;

    TKxDbGrid* grdNotas;
    QPushButton* btnDetalhesNota;
    TKxDbGrid* grdNotasImprimir;
    QLabel* lblProximaNota;
    QCheckBox* chkImprimirNotas;
    QPushButton* btnPreviewNota;
    QLabel* lblTerminado;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* NovaPagina(const QString& caption, const char* nome);
    void CriaPaginaInicial();
    void CriaPaginaClientes();
    void CriaPaginaPedidos();
    void CriaPaginasNotas();
    QString Serie() const;
    void EntraClientes();
    void EntraPedidos();
    void EntraNotas();
    void EntraImprimir();
    void EntraFinal();
    void MostraItem();
    void AutomatizaPedido();

    std::unique_ptr<TPedidoSaidaAtendimentoHandle> m_handle;
    std::unique_ptr<TKxClientDataSet> m_filtro;
    TKxDataSource* m_dsFiltro;
    TKxDataSource* m_dsClientes;
    TKxDataSource* m_dsPedidos;
    TKxDataSource* m_dsItens;
    TKxDataSource* m_dsNotas;
    bool m_notasNaoSalvas = false;
    bool m_podeImprimir = true;
};

// Puts the wizard's neighbours in place: the NF-e sending screen for the
// notes of an NF-e series.
void InstalaFaturarPedidoSaida();
