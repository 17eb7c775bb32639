#pragma once

#include <QFrame>
#include <QString>

#include <functional>

class QAction;
class QToolBar;
class TPedidoSaida;

// The four ways the sales-order screen works, by the action that opened it.
enum class TModoPedidoSaida { Pedido, Orcamento, OrcamentoPDV, OrcamentoAvancado };

inline bool EhOrcamento(TModoPedidoSaida modo)
{
    return modo != TModoPedidoSaida::Pedido;
}

// What the enabling of the operations depends on.
struct TSituacaoOperacoes {
    TModoPedidoSaida Modo = TModoPedidoSaida::Pedido;
    bool Ativo = false;     // an order is open on the screen
    bool Editando = false;  // being edited or inserted
    int Status = 0;
    bool PossuiNotas = false;
    bool OrcamentoSemPedidoAtivo = false;
    bool FinalizarPedidoAberto = false;  // the company lets open orders be settled
    bool PreClienteNaoCliente = false;
    bool AtendimentoDisponivel = true;   // the program's own billing action is enabled
    bool RequisicoesDisponiveis = false; // the requisition screen is part of the program
    // The user's right to an activity, by nickname.
    std::function<bool(const QString& apelido)> Direito;
};

struct TEstadoAcao {
    bool Visivel = false;
    bool Habilitada = false;
    bool operator==(const TEstadoAcao&) const = default;
};

// Which operation is shown and enabled.
struct TEstadoOperacoes {
    TEstadoAcao Finalizar, Cancelar, Liberar, Estornar, Atender, ConsultaNotas, Comissao;
    TEstadoAcao LiberarOrc, EstornarOrc, GerarPedido, CancelarOrc, PedidoGerado;
    TEstadoAcao Imprimir, Email, ConsultarRM, ImpressTermica;
    bool PreClienteMarcado = false;
};

// The "Operações" tab of the sales-order screen: the actions that move the
// order or quotation on screen through its life, each through the facade in
// a transaction of its own, and the rules that enable them.
class TfraPedidoSaidaOperacoes final : public QFrame {
    Q_OBJECT
public:
    explicit TfraPedidoSaidaOperacoes(QWidget* parent = nullptr);
    ~TfraPedidoSaidaOperacoes() override;

    static TEstadoOperacoes CalculaEstado(const TSituacaoOperacoes& situacao);

    // What the host hands over: the order on screen, its reload after an
    // operation, the mode.
    std::function<TPedidoSaida*()> Pedido;
    std::function<void()> Recarrega;
    TModoPedidoSaida Modo = TModoPedidoSaida::Pedido;

    // Dialogs outside this frame; tests put scripted ones here.
    struct THooks {
        // The supervisor's login through the authorisation dialog: true when
        // the dialog checked the login and its password.
        std::function<bool(QString& login)> Autorizacao;
        // An input box; false when cancelled.
        std::function<bool(const QString& titulo, const QString& prompt, QString& texto)> PedeTexto;
        // The billing wizard on the company's order number.
        std::function<void(int empresa, const QString& numero)> AtenderPedido;
        // The client register on a client (pre-client to client).
        std::function<void(qint64 cliente)> AbreCliente;
    };
    static THooks Hooks;

    // Applies the rules to the actions.
    void Aplica(const TSituacaoOperacoes& situacao);
    const TEstadoOperacoes& Estado() const { return m_estado; }

    // --- the actions' handlers
    void FinalizarPedido();
    void CancelarPedido();
    void LiberarPedido();
    void EstornarLiberacao();
    void AtenderPedido();
    void ConsultaNotasGeradas();
    void LiberarOrcamento();
    void EstornarLiberacaoOrcamento();
    void GerarPedido();
    void CancelarOrcamento();
    void Imprimir();
    void ImprimirTermica();
    void EnviarEmail();
    void ConsultarRM();
    void PedidoGerado();
    // The sellers' shares of the order, in the dialog the company uses.
    void Comissao();

    QToolBar* tbOperacoes;
    QAction* actFinalizarPedidoSaida;
    QAction* actCancelarPedidoSaida;
    QAction* actLiberarPedido;
    QAction* actEstornaLiberacaoPedido;
    QAction* actAtendimentoPedidoVenda;
    QAction* actConsultaNotasGeradas;
    QAction* actComissoesPedido;
    QAction* actLiberarOrcamento;
    QAction* actEstornarLiberacaoOrc;
    QAction* actGerarPedido;
    QAction* actCancelarOrcamento;
    QAction* actImprimirPedido;
    QAction* actEmailPedido;
    QAction* actConsultarRM;
    QAction* actImpressTermica;
    QAction* actPedidoGerado;

private:
    TPedidoSaida& PedidoAtual() const;
    qint64 Chave() const;
    void Reler();
    // The release's go-ahead questions; false when the release stops.
    bool ConfirmaLiberacao(TPedidoSaida& pedido);
    bool ItensComNumeroSerie(TPedidoSaida& pedido);

    TEstadoOperacoes m_estado;
};
