#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"
#include "msgstack.h"

#include <QList>

#include <memory>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolBar;
class TEnvironmentPesist;
class TKxDataSource;
class TKxDBEdit;
class TKxLocateCode;
class TPedidoEntrada;
class TfraPedidoCompraItem;
class TfraMensagensCfop;
class TfraPedidoNotaImposto;
class TmanFollowUp;

// "Pedido de Compra": the purchase orders of the session company, searched by
// status (the user's choice kept between sessions), entered with their items
// and run through their life: release, its reversal, finish, cancel, receipt,
// print and copy. Another screen hands an order over through the opening
// action's data to be consulted, or to be completed in memory while purchase
// requests are served: then the screen saves nothing and answers through the
// action's data, -1 when the user saved and -2 otherwise.
class TfrmPedidoCompra final : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmPedidoCompra(QWidget* parent = nullptr);
    ~TfrmPedidoCompra() override;

    TPedidoEntrada* Pedido() const { return m_pedido; }
    TfraPedidoCompraItem* FrameItem() const { return fraItem; }
    bool EmConsulta() const { return m_consulta; }
    bool EmAtendimento() const { return m_atendimento; }
    QString NumeroCotacao() const { return m_numeroCotacao; }

    // The statuses ticked in " Somente status ", in the list's order.
    QList<int> StatusMarcados() const;
    // " AND (ps.fk_pedidoEntradaStatus = a OR ...)"; empty when none is ticked.
    QString CondicaoStatus() const;
    void AtualizaSQLPesquisa();
    void CarregaFiltroStatus();
    void SalvaFiltroStatus();
    // Enables and shows the groups and operations for the order's state.
    void AtualizaHabilitacao();

    // --- handlers, also for tests
    void cbStatusClick();
    void actLiberarPedidoExecute();
    void actEstornarLiberacaoExecute();
    void actFinalizarPedidoExecute();
    void actCancelarPedidoExecute();
    void actAtenderPedidoExecute();
    void actImprimirPedidoExecute();
    void actEnviarEmailExecute();
    void actCopiarPedidoExecute();
    void actConsultarNotaOrigemExecute();
    void actConsultarScExecute();
    void actVisualizarCotacaoExecute();
    void btnPagamentoCustomizavelClick();
    void btnImportarItensClick();
    // Leaving the discount or financial-charge value: it becomes the percentage.
    void VlrDescontoExit();
    void VlrEncargoExit();
    // The total recomputed on a double click, outside item editing.
    void TotalDblClick();
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

    QList<QCheckBox*> cbStatus;
    QTabWidget* pcDados = nullptr;
    QWidget* tsPedido = nullptr;
    QWidget* tsItens = nullptr;
    QWidget* tsImpostos = nullptr;
    QWidget* tsOperacoes = nullptr;
    QWidget* tsFollowUp = nullptr;
    TmanFollowUp* fraFollowUp = nullptr;
    QGroupBox* gbCabecalho = nullptr;
    QTabWidget* pcDetalhe = nullptr;
    QWidget* tsPagamento = nullptr;
    QWidget* tsEntrega = nullptr;
    QWidget* tsFrete = nullptr;
    QWidget* tsMensagens = nullptr;
    TfraMensagensCfop* fraMensagens = nullptr;
    QGroupBox* gbTotais = nullptr;
    TKxLocateCode* FK_OPERNOTA = nullptr;
    TKxLocateCode* FK_EMPRESA = nullptr;
    TKxLocateCode* FK_CLIFOR = nullptr;
    TKxDBEdit* NUMERO = nullptr;
    TKxDBEdit* DATAVALIDADE = nullptr;
    TKxLocateCode* FK_PEDIDOENTRADASTATUS = nullptr;
    TKxDBEdit* SEUPEDIDO = nullptr;
    TKxLocateCode* FK_COMPRADOR = nullptr;
    QCheckBox* cbRenumerar = nullptr;
    QLabel* lblCotacao = nullptr;
    TKxLocateCode* FK_CONDPAGTO = nullptr;
    TKxLocateCode* FK_ENDCOMERCIAL = nullptr;
    TKxLocateCode* FK_INDICE = nullptr;
    QPushButton* btnPagamentoCustomizavel = nullptr;
    QPushButton* btnImportarItens = nullptr;
    TKxLocateCode* FK_TRANSP = nullptr;
    TKxLocateCode* FK_TRANSPREDESP = nullptr;
    TKxDBEdit* TIPOFRETE = nullptr;
    TKxDBEdit* VLRFRETE = nullptr;
    TKxDBEdit* VLRSEGURO = nullptr;
    TKxDBEdit* VLROUTRASDESP = nullptr;
    TKxDBEdit* TOTALPRODUTO = nullptr;
    TKxDBEdit* TOTALSERVICO = nullptr;
    TKxDBEdit* TOTALDESCONTOITEM = nullptr;
    TKxDBEdit* PERCDESCONTO = nullptr;
    TKxDBEdit* PERCENCARGOFINAN = nullptr;
    TKxDBEdit* TOTALGERAL = nullptr;
    TKxDBEdit* TOTALICMS = nullptr;
    TKxDBEdit* TOTALIPI = nullptr;
    QLineEdit* edtVlrDesconto = nullptr;
    QLineEdit* edtVlrEncargo = nullptr;
    QWidget* pnlTotais = nullptr;
    QLabel* lblTotaisIndisponiveis = nullptr;
    TKxDataSource* dsImpTot = nullptr;
    TfraPedidoCompraItem* fraItem = nullptr;
    TfraPedidoNotaImposto* fraImpostos = nullptr;
    QToolBar* tbOperacoes = nullptr;
    QAction* actLiberarPedido = nullptr;
    QAction* actEstornarLiberacao = nullptr;
    QAction* actFinalizarPedido = nullptr;
    QAction* actCancelarPedido = nullptr;
    QAction* actAtenderPedido = nullptr;
    QAction* actImprimirPedido = nullptr;
    QAction* actEnviarEmail = nullptr;
    QAction* actCopiarPedido = nullptr;
    QAction* actConsultarNotaOrigem = nullptr;
    QAction* actConsultarSc = nullptr;
    QAction* actVisualizarCotacao = nullptr;

protected:
    void FormCreate() override;
    void FormShow() override;
    void PopMessage(const TMsgObject& object, const TParamsArray& params) override;
    void KxPagPesquisaShow() override;
    void KxPagDadosShow() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LigaPedido(TPedidoEntrada* pedido);
    void VerificaConsulta();
    void RespondeAtendimento(int resposta);
    void MostraCotacao();
    void MostraFollowUp();
    bool CalculoOnLine() const;
    void MostraTotais(bool disponiveis, const QString& aviso = QString());
    void MostraValoresTotais();
    bool Editando() const;
    int StatusAtual() const;
    bool FornecedorBloqueado() const;

    TPedidoEntrada* m_pedido;
    TPedidoEntrada* m_proprio;
    std::unique_ptr<TEnvironmentPesist> m_ambiente;
    QString m_numeroCotacao = QStringLiteral("0");
    bool m_consulta = false;
    bool m_somenteLeitura = false;
    bool m_atendimento = false;
    bool m_copiando = false;
    bool m_respondido = false;
};
