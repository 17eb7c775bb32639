/*
 * Sales-order and quotation screens call these functions. Queries and prints go straight to the
 * DAO or to TPedidoSaidaHandle. Each status change goes through EmTransacao, which runs the
 * handle's operation, posts, applies and commits in one transaction, and retries on an update
 * conflict by reloading the order by key. TContaPerguntasLiberacao counts the questions put to the
 * user during an attempt, and any answered question stops the retry. Release and its reversal then
 * write the integration rows through Integracao, in a separate transaction whose failure only
 * shows a message. Cancels first ask for a reason through Hooks.ObterMotivo.
 */
#include "pedidosaidafacade.h"

#include "pedidosaidahandle.h"
#include "vendastovimekhandle.h"

#include "cliforgeneric.h"
#include "gravadocumento.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "pedidosaida.h"
#include "runtimesession.h"
#include "workflow.h"

#include <memory>

// Empty until the screens install ObterMotivo; while it is missing, PedeMotivo answers false, so
// every cancel that needs a reason is refused.
TPedidoSaidaFacade::THooks TPedidoSaidaFacade::Hooks;

const QString TPedidoSaidaFacade::MsgCancelamentoNaoProcessado = QStringLiteral("Cancelamento não será processado !");
const QString TPedidoSaidaFacade::MsgAlteradoOutraEstacao = QStringLiteral(
    "-Outra estação de trabalho alterou este pedido enquanto ele era gravado; nada foi gravado. "
    "Confira o pedido e repita a operação.");
const QString TPedidoSaidaFacade::MsgIntegracaoFalhou = QStringLiteral(
    "O pedido foi gravado, mas o registro para a integração não pôde ser feito:");

namespace pedidosaidafacade {

// Counts what was asked of the user while it lives: the Yes/No boxes of the
// message sink and the supervisor's release dialog. Both go on to whatever
// they replaced.
class TContaPerguntasLiberacao final {
public:
    // The hook is wrapped only when one is installed. The wrapper captures this, so the object
    // must not outlive its scope with the hook still pointing at it.
    TContaPerguntasLiberacao()
    {
        m_autorizacao = TPedidoSaidaHandle::Hooks.AutorizacaoLiberacao;
        if (m_autorizacao) {
            TPedidoSaidaHandle::Hooks.AutorizacaoLiberacao = [this](const QStringList& itens, qint64 pedido) {
                ++m_autorizacoes;
                return m_autorizacao(itens, pedido);
            };
        }
    }
    // Putting the previous hook back is required: left installed, the wrapper would call into a
    // destroyed object on the next release.
    ~TContaPerguntasLiberacao()
    {
        if (m_autorizacao)
            TPedidoSaidaHandle::Hooks.AutorizacaoLiberacao = m_autorizacao;
    }
    TContaPerguntasLiberacao(const TContaPerguntasLiberacao&) = delete;
    TContaPerguntasLiberacao& operator=(const TContaPerguntasLiberacao&) = delete;

    // What m_caixas reports plus the supervisor dialogs shown through the wrapped hook; anything
    // above zero means the user answered something during this attempt.
    int Perguntas() const { return m_caixas.Perguntas() + m_autorizacoes; }

private:
    TContaPerguntas m_caixas;
    std::function<bool(const QStringList&, qint64)> m_autorizacao;
    int m_autorizacoes = 0;
};

// Total attempts: the first and second update conflicts reload and retry, and the third conflict
// throws MsgAlteradoOutraEstacao.
constexpr int kTentativas = 3;

// Runs the operation and saves the order in one transaction. A lost race
// with another workstation is run again on the order read afresh, unless the
// user answered something inside (his answer was about rows since changed).
void EmTransacao(TPedidoSaida& pedido, const std::function<void(TPedidoSaida&)>& operacao)
{
    // The key is taken once, before any attempt, so a reload after a conflict uses the order's
    // identity as it came in and not a value left by a failed attempt.
    const QVariant chave = pedido.PKValue().isValid() && !pedido.PKValue().isNull()
                               ? pedido.PKValue()
                               : QVariant(pedido.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota));
    for (int tentativa = 1;; ++tentativa) {
        // Built anew for each attempt, so the count only covers the attempt being run.
        TContaPerguntasLiberacao perguntas;
        try {
            TKxTransacao transacao;
            operacao(pedido);
            // A pending edit is posted first so that ApplyUpdates sends it along with the rest.
            if (pedido.IsEditing())
                pedido.Post();
            pedido.ApplyUpdates(0);
            transacao.Commit();
            return;
        } catch (const EKxDatabaseError& erro) {
            // Errors other than an update conflict propagate unchanged, with no retry.
            if (!erro.IsUpdateConflict())
                throw;
            // For example, if the supervisor dialog was answered in attempt 1, the conflict throws
            // at once and is not retried against rows that have since changed.
            if (perguntas.Perguntas() > 0 || tentativa >= kTentativas)
                throw EKxError(TPedidoSaidaFacade::MsgAlteradoOutraEstacao);
        }
        // What the rolled-back attempt left in memory holds values the
        // database no longer has.
        if (!pedido.LoadByPk(chave))
            throw EKxError(TPedidoSaidaFacade::MsgAlteradoOutraEstacao);
    }
}

// The client firm's rows, in a transaction of their own after the order's.
// The order is saved by then: a failure here is a warning, not a failed
// operation.
void Integracao(const std::function<void()>& registra)
{
    // Runs only after the order's own commit, so nothing raised here can undo the saved order.
    try {
        TKxTransacao transacao;
        registra();
        transacao.Commit();
    } catch (const EKxAbort&) {
        throw;
    } catch (const EKxError& erro) {
        Mensagem(TPedidoSaidaFacade::MsgIntegracaoFalhou + QLatin1Char('\n') + erro.Message());
    } catch (const std::exception& erro) {
        Mensagem(TPedidoSaidaFacade::MsgIntegracaoFalhou + QLatin1Char('\n') + QString::fromUtf8(erro.what()));
    }
}

// The outputs are cleared first, so a closed dialog or a missing hook leaves them empty; a missing
// hook answers false.
bool PedeMotivo(QString& observacao, int& motivo)
{
    observacao.clear();
    motivo = 0;
    return TPedidoSaidaFacade::Hooks.ObterMotivo && TPedidoSaidaFacade::Hooks.ObterMotivo(observacao, motivo);
}

// The reason first; without it nothing is cancelled.
void CancelaComMotivo(TPedidoSaida& pedido, void (*cancela)(TPedidoSaida&, const QString&, int))
{
    QString observacao;
    int motivo = 0;
    // Without a reason, no transaction is opened and the order is left as it was.
    if (!PedeMotivo(observacao, motivo)) {
        KxShowMessage(TPedidoSaidaFacade::MsgCancelamentoNaoProcessado);
        return;
    }
    // The reason is asked only once; every retry inside EmTransacao reuses the same observation
    // and reason key captured by reference.
    EmTransacao(pedido, [&](TPedidoSaida& p) { cancela(p, observacao, motivo); });
}

// For client 42 named ACME this gives "Cliente: 42 - ACME ", with a trailing space. The name is
// blank when the order has no client row.
QString TextoCliente(TPedidoSaida& pedido)
{
    TCliForGeneric* cliente = pedido.GetCliFor();
    const QString nome = cliente && !cliente->IsEmpty() ? cliente->GetFieldAsString(TCliForGeneric::nome) : QString();
    return QStringLiteral("Cliente: %1 - %2 ").arg(pedido.GetFieldAsLargeInt(TPedidoNota::fk_clifor)).arg(nome);
}

// The order key is narrowed to int for the workflow call.
int VerificaAlcada(TPedidoSaida& pedido, int tipoAlcada, int tipoDoc, const QString& atividade)
{
    return RunTimeSession()->GetWorkFlow()->VerificaAlcada(
        tipoAlcada, tipoDoc, int(pedido.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota)),
        pedido.GetFieldAsDecimal(TPedidoNota::totalGeral), pedido.GetFieldAsString(TPedidoNota::numero), atividade,
        TextoCliente(pedido));
}

} // namespace pedidosaidafacade

bool TPedidoSaidaFacade::ExisteNotaAguardandoFaturamento(qint64 pedido)
{
    return TPedidoSaidaDAO::ExisteNotaAguardandoFaturamento(pedido);
}

void TPedidoSaidaFacade::SqlPesquisa(const QString& tipoDocumento, const TPedidoSaidaDAO::TFiltroPesquisa& filtro,
                                     TSqlComando& sql)
{
    sql = TPedidoSaidaDAO::SqlPesquisa(tipoDocumento, filtro);
}

void TPedidoSaidaFacade::SqlNotasGeradas(qint64 pedido, TSqlComando& sql)
{
    sql = TPedidoSaidaDAO::SqlNotasGeradas(pedido);
}

void TPedidoSaidaFacade::SqlRMsDoPedido(qint64 pedido, TSqlComando& sql)
{
    sql = TPedidoSaidaDAO::SqlRMsDoPedido(pedido);
}

qint64 TPedidoSaidaFacade::GetOrcamentoOrigem(TPedidoSaida& pedido, QString& numero, QString& nomeCliente)
{
    return TPedidoSaidaDAO::GetOrcamentoOrigem(pedido.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota), numero,
                                               nomeCliente);
}

void TPedidoSaidaFacade::GetStatusPedido(QString& texto)
{
    TPedidoSaidaHandle::ListaStatusPedido(texto);
}

void TPedidoSaidaFacade::GetStatusOrcamento(QString& texto)
{
    TPedidoSaidaHandle::ListaStatusOrcamento(texto);
}

bool TPedidoSaidaFacade::PossuiNotasGeradas(qint64 pedido)
{
    return TPedidoSaidaHandle::PedidoPossuiNotas(pedido);
}

bool TPedidoSaidaFacade::OrcamentoSemPedidoAtivo(qint64 orcamento)
{
    return TPedidoSaidaHandle::OrcamentoPodeGerarPedido(orcamento);
}

void TPedidoSaidaFacade::Imprimir(TPedidoSaida& pedido)
{
    TPedidoSaidaHandle::ImprimirPedido(pedido);
}

void TPedidoSaidaFacade::ImprimirOrcamento(TPedidoSaida& pedido)
{
    TPedidoSaidaHandle::ImprimirOrcamento(pedido);
}

void TPedidoSaidaFacade::ImprimirTermica(TPedidoSaida& pedido)
{
    TPedidoSaidaHandle::ImprimirOrcamentoNaoFiscal(pedido);
}

void TPedidoSaidaFacade::AguardarLiberacao(TPedidoSaida& pedido)
{
    pedidosaidafacade::EmTransacao(pedido, [](TPedidoSaida& p) { TPedidoSaidaHandle::AguardarLiberacao(p); });
}

void TPedidoSaidaFacade::AguardarLiberacaoOrcamento(TPedidoSaida& pedido)
{
    pedidosaidafacade::EmTransacao(pedido,
                                   [](TPedidoSaida& p) { TPedidoSaidaHandle::AguardarLiberacaoOrcamento(p); });
}

void TPedidoSaidaFacade::EfetivarLiberacao(TPedidoSaida& pedido)
{
    pedidosaidafacade::EmTransacao(pedido, [](TPedidoSaida& p) { TPedidoSaidaHandle::LiberarPedido(p); });
    // Read after the commit, so the number and key are those of the saved order, after a reload
    // when an attempt was retried.
    const QString numero = pedido.GetFieldAsString(TPedidoNota::numero);
    const qint64 chave = pedido.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    // Both registrations share one Integracao call, so a failure in either gives the same single
    // warning.
    pedidosaidafacade::Integracao([&] {
        TVendasTovimekHandle::RegistraPedido(numero, false);
        TVendasTovimekHandle::RegistraPedidoLiberado(chave);
    });
}

void TPedidoSaidaFacade::EfetivarLiberacaoOrcamento(TPedidoSaida& pedido)
{
    pedidosaidafacade::EmTransacao(pedido, [](TPedidoSaida& p) { TPedidoSaidaHandle::LiberarOrcamento(p); });
}

void TPedidoSaidaFacade::EstornarLiberacao(TPedidoSaida& pedido)
{
    pedidosaidafacade::EmTransacao(pedido, [](TPedidoSaida& p) { TPedidoSaidaHandle::EstornarLiberacao(p); });
    const QString numero = pedido.GetFieldAsString(TPedidoNota::numero);
    pedidosaidafacade::Integracao([&] { TVendasTovimekHandle::RegistraPedido(numero, true); });
}

void TPedidoSaidaFacade::Finalizar(TPedidoSaida& pedido)
{
    pedidosaidafacade::EmTransacao(pedido, [](TPedidoSaida& p) { TPedidoSaidaHandle::FinalizarPedido(p); });
}

void TPedidoSaidaFacade::GerarPedido(TPedidoSaida& orcamento, const QString& numero, QString& numeroGerado)
{
    numeroGerado.clear();
    pedidosaidafacade::EmTransacao(orcamento, [&](TPedidoSaida& p) {
        // Cleared on every attempt so that a value written by an attempt that hit a conflict is
        // not carried into the retry.
        numeroGerado.clear();
        TPedidoSaidaHandle::GerarPedidoDoOrcamento(p, numero, numeroGerado);
    });
}

void TPedidoSaidaFacade::Cancelar(TPedidoSaida& pedido)
{
    pedidosaidafacade::CancelaComMotivo(pedido, &TPedidoSaidaHandle::CancelarPedido);
}

void TPedidoSaidaFacade::CancelarOrcamento(TPedidoSaida& pedido)
{
    pedidosaidafacade::CancelaComMotivo(pedido, &TPedidoSaidaHandle::CancelarOrcamento);
}

void TPedidoSaidaFacade::CancelarOrcamentoVinculado(qint64 orcamento)
{
    QString observacao;
    int motivo = 0;
    // The reason is asked before the quotation is even loaded; a refusal shows the message and
    // loads nothing.
    if (!pedidosaidafacade::PedeMotivo(observacao, motivo)) {
        KxShowMessage(MsgCancelamentoNaoProcessado);
        return;
    }
    // Loaded into its own object, apart from any screen's order; it is freed on return or throw.
    auto vinculado = std::make_unique<TPedidoSaida>();
    // A missing or empty quotation ends silently, with nothing cancelled.
    if (!vinculado->LoadByPk(orcamento) || vinculado->IsEmpty())
        return;
    // Only the observation text reaches the cancel, and no EmTransacao wraps this call.
    TPedidoSaidaHandle::CancelarSemValidacao(*vinculado, observacao);
}

void TPedidoSaidaFacade::Liberar(TPedidoSaida& pedido)
{
    using namespace pedidosaidafacade;
    // The workflow's answer selects the path: permitted releases now, requested waits for release,
    // and any other value leaves the order untouched.
    switch (VerificaAlcada(pedido, TipoAlcadaPedido, TipoDocPedido, QStringLiteral("actPedidoSaida"))) {
    case TWorkFlow::AlcadaPermitida: {
        // A pending renumbering waits until the release is saved; it must not
        // be set by the release itself, or the released order would get a new
        // number at its next save.
        const bool renumerar = pedido.Renumerar;
        pedido.Renumerar = false;
        EfetivarLiberacao(pedido);
        // The pending renumbering is restored once the release is saved, so it takes effect at the
        // order's next save.
        pedido.Renumerar = renumerar;
        break;
    }
    case TWorkFlow::AlcadaSolicitada:
        AguardarLiberacao(pedido);
        break;
    default:
        break;
    }
}

void TPedidoSaidaFacade::LiberarOrcamento(TPedidoSaida& pedido)
{
    using namespace pedidosaidafacade;
    // Same routing as Liberar, with the quotation's limit and document types; no renumbering flag
    // is handled here.
    switch (VerificaAlcada(pedido, TipoAlcadaOrcamento, TipoDocOrcamento, QStringLiteral("actOrcamento"))) {
    case TWorkFlow::AlcadaPermitida:
        EfetivarLiberacaoOrcamento(pedido);
        break;
    case TWorkFlow::AlcadaSolicitada:
        AguardarLiberacaoOrcamento(pedido);
        break;
    default:
        break;
    }
}
