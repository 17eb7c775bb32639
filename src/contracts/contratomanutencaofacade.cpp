/*
 * Runs each contract-maintenance change inside one transaction that also saves the whole contract,
 * and turns conflicts with other workstations into either a rerun or MsgAlteradoOutraEstacao.
 * EmTransacao captures the contract and current item keys, then hands an attempt to
 * TFinRetry::Executa; each attempt after the first reloads the contract before running the
 * operation again. Whether a question was asked during a failed attempt decides between rerunning
 * and reporting. Operations that need a reason ask Hooks.ObterMotivo before any transaction
 * starts, and stop with a message when it is unset or declined. LiberaContrato asks the workflow
 * approval limit, then releases the contract or puts it on hold.
 */
#include "contratomanutencaofacade.h"

#include "contrato.h"
#include "contratoitem.h"
#include "contratomanutencaodao.h"
#include "contratomanutencaohandle.h"

#include "cliforgeneric.h"
#include "finretry.h"
#include "gravadocumento.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "runtimesession.h"
#include "workflow.h"

#include <iberror.h>

// Starts with ObterMotivo empty, so PedeMotivo returns false and every reason-asking operation
// stops until a caller assigns it.
TContratoManutencaoFacade::THooks TContratoManutencaoFacade::Hooks;

// Raised in three cases: a reload finds no contract, a conflicted attempt had asked a question, or
// the final failure is still a conflict.
const QString TContratoManutencaoFacade::MsgAlteradoOutraEstacao = QStringLiteral(
    "-Outra estação de trabalho alterou este contrato enquanto ele era gravado; nada foi gravado. "
    "Confira o contrato e repita a operação.");

namespace contratomanutencaofacade {

// A failure the database caused: what the attempt left in memory may hold
// values the database does not have.
bool FalhaDoBanco(const EKxError& erro)
{
    // Any EKxDatabaseError subclass counts, including the conflict that EmTransacao rethrows to
    // the retry.
    return dynamic_cast<const EKxDatabaseError*>(&erro) != nullptr;
}

// Another workstation changed or locked a row the save writes: a row it
// committed first no longer matches what was read, or the row is locked.
bool Conflito(const EKxError& erro)
{
    // Either the retry helper's own test or a match on the stale-row message text is enough to
    // count as a conflict.
    return TFinRetry::PerdeuDisputa(erro) ||
           erro.Message().contains(QStringLiteral("Registro não encontrado ou alterado por outro usuário."));
}

// Reads the contract again, with the item cursor back on the same item.
void Recarrega(TContrato* contrato, const QVariant& chave, const QVariant& item)
{
    // A contract that can no longer be loaded is reported as changed by another workstation rather
    // than as a plain load failure.
    if (!contrato->LoadByPk(chave))
        throw EKxError(TContratoManutencaoFacade::MsgAlteradoOutraEstacao);
    // An invalid or null item key skips LocatePK, leaving the item cursor wherever the reload put
    // it.
    if (item.isValid() && !item.isNull())
        contrato->GetItems()->LocatePK(item);
}

// Runs the operation and saves the contract in one transaction. A lost race
// is run again on the contract read afresh, unless a question was answered
// inside (the answer was about rows since changed): then it is reported.
void EmTransacao(TContrato* contrato, const std::function<void()>& operacao)
{
    // Both keys are taken before the first attempt, because each reload replaces the in-memory
    // rows they come from.
    const QVariant chave = contrato->GetFieldAsLargeInt(TContrato::pk_contrato);
    TContratoItem* itens = contrato->GetItems();
    // With no open or non-empty item set, the item key stays an invalid QVariant, so Recarrega
    // does not try to locate an item.
    const QVariant item = itens && itens->Active() && !itens->IsEmpty()
                              ? QVariant(itens->GetFieldAsLargeInt(TContratoItem::pk_ContratoItem))
                              : QVariant();
    int tentativa = 0;
    bool perguntou = false;
    try {
        TFinRetry::Executa(GetDefaultConnection(), [&] {
            // The first attempt works on the contract as the user left it in memory. Later
            // attempts discard the previous attempt's changes by reloading, then apply the
            // operation again.
            if (tentativa++ > 0)
                Recarrega(contrato, chave, item);
            // Declared inside the attempt, so Perguntas() only covers questions asked during this
            // attempt's operation and save.
            TContaPerguntas perguntas;
            try {
                operacao();
                // Pending edits are posted first so that ApplyUpdates sends them too.
                if (contrato->IsEditing())
                    contrato->Post();
                contrato->ApplyUpdates(0);
            } catch (const EKxError& erro) {
                // Errors that are not conflicts go to TFinRetry untouched and are not rerun as
                // lost races.
                if (!Conflito(erro))
                    throw;
                if (perguntas.Perguntas() > 0) {
                    // Records the answered question, because the EKxError thrown next would not on
                    // its own pass Conflito in the outer handler.
                    perguntou = true;
                    throw EKxError(TContratoManutencaoFacade::MsgAlteradoOutraEstacao);
                }
                // Told to the retry as the conflict it is.
                throw EKxDatabaseError(erro.Message(), QString(), {isc_update_conflict}, 0, QString());
            }
        });
    } catch (const EKxError& erro) {
        // This point is reached when retries run out on a conflict, when a question was answered,
        // or when any other error escapes.
        const bool disputa = perguntou || Conflito(erro);
        if (disputa || FalhaDoBanco(erro)) {
            try {
                // The reload also follows a database failure, so memory again matches what the
                // rollback left. A failing reload is swallowed so that the original error is the
                // one reported.
                Recarrega(contrato, chave, item);
            } catch (const EKxError&) {
            }
        }
        if (disputa)
            throw EKxError(TContratoManutencaoFacade::MsgAlteradoOutraEstacao);
        // Errors that are neither conflicts nor answered questions reach the caller unchanged.
        throw;
    }
}

bool PedeMotivo(QString& observacao, int& motivo, const QString& modo)
{
    // The outputs are cleared first, so a missing or declined hook leaves an empty observation and
    // reason 0.
    observacao.clear();
    motivo = 0;
    return TContratoManutencaoFacade::Hooks.ObterMotivo &&
           TContratoManutencaoFacade::Hooks.ObterMotivo(observacao, motivo, modo);
}

} // namespace contratomanutencaofacade

using namespace contratomanutencaofacade;

void TContratoManutencaoFacade::DesativaReajuste(TContrato* contrato)
{
    EmTransacao(contrato, [&] { TContratoManutencaoHandle::PreparaGravacao(contrato, true); });
}

void TContratoManutencaoFacade::LiberaContrato(TContrato* contrato)
{
    // Evaluated before the approval request, so the warning line can be added to the text the
    // approver sees.
    const bool descontoAcima = TContratoManutencaoHandle::DescontoAcimaMaximo(contrato);
    TCliForGeneric* cliente = contrato->GetCliFor();
    QString texto = QStringLiteral("Cliente: %1 - %2 ")
                        .arg(contrato->GetFieldAsLargeInt(TContrato::fk_clifor))
                        .arg(cliente && !cliente->IsEmpty() ? cliente->GetFieldAsString(TCliForGeneric::nome).trimmed()
                                                            : QString());
    // The product named in the warning is taken from the current item's cursor position.
    if (descontoAcima)
        texto += QStringLiteral("\n Percentual do desconto do item ") +
                 contrato->GetItems()->GetFieldAsString(TContratoItem::fk_Produto).trimmed() +
                 QStringLiteral(" ultrapassa o desconto máximo da tabela de preço.");
    const TKxDecimal valor = TContratoManutencaoHandle::TotalContrato(contrato);
    const qint64 chave = contrato->GetFieldAsLargeInt(TContrato::pk_contrato);
    // The key is passed both narrowed to int and as text. Any answer other than permitted or
    // requested changes nothing.
    const int resposta = RunTimeSession()->GetWorkFlow()->VerificaAlcada(
        TipoAlcadaContrato, TipoDocContrato, int(chave), valor, QString::number(chave),
        QStringLiteral("actContratoManutencaoSoftware"), texto);
    if (resposta == TWorkFlow::AlcadaPermitida)
        EfetivaLiberacao(contrato);
    else if (resposta == TWorkFlow::AlcadaSolicitada)
        AguardaLiberacao(contrato);
}

void TContratoManutencaoFacade::EfetivaLiberacao(TContrato* contrato)
{
    EmTransacao(contrato, [&] { TContratoManutencaoHandle::Liberar(contrato); });
}

void TContratoManutencaoFacade::AguardaLiberacao(TContrato* contrato)
{
    EmTransacao(contrato, [&] { TContratoManutencaoHandle::AguardarLiberacao(contrato); });
}

void TContratoManutencaoFacade::FinalizaContrato(TContrato* contrato)
{
    EmTransacao(contrato, [&] { TContratoManutencaoHandle::Finalizar(contrato); });
}

void TContratoManutencaoFacade::CancelaContrato(TContrato* contrato)
{
    QString observacao;
    int motivo = 0;
    // Mode "0" also collects the observation, which only cancellation passes on to the engine.
    if (!PedeMotivo(observacao, motivo, QStringLiteral("0"))) {
        Mensagem(QStringLiteral("Cancelamento não será processado!"));
        return;
    }
    EmTransacao(contrato, [&] { TContratoManutencaoHandle::Cancelar(contrato, observacao, motivo); });
}

void TContratoManutencaoFacade::BloqueiaContrato(TContrato* contrato)
{
    QString observacao;
    int motivo = 0;
    // Mode "1" asks the reason only. The observation is collected but not used.
    if (!PedeMotivo(observacao, motivo, QStringLiteral("1"))) {
        Mensagem(QStringLiteral("Bloqueio não será processado!"));
        return;
    }
    EmTransacao(contrato, [&] { TContratoManutencaoHandle::Bloquear(contrato, motivo); });
}

void TContratoManutencaoFacade::DesbloqueiaContrato(TContrato* contrato)
{
    EmTransacao(contrato, [&] { TContratoManutencaoHandle::Desbloquear(contrato); });
}

void TContratoManutencaoFacade::AprovaCobranca(TContrato* contrato)
{
    EmTransacao(contrato, [&] { TContratoManutencaoHandle::AprovarCobranca(contrato); });
}

void TContratoManutencaoFacade::AplicaReajuste(TContrato* contrato, const TParametrosReajuste& parametros,
                                               TResultadoReajuste& resultado, const QDate& data)
{
    // No EmTransacao here: no save, no conflict handling and no rerun.
    TContratoManutencaoHandle::AplicaReajuste(contrato, resultado, parametros, data);
}

void TContratoManutencaoFacade::FinalizaItem(TContrato* contrato)
{
    // The irreversible-step confirmation comes before the reason, so refusing it never opens the
    // reason dialog.
    if (Pergunta(QStringLiteral("Deseja realmente FINALIZAR esse item? esse processo é irreversível.")) != IDYES)
        return;
    QString observacao;
    int motivo = 0;
    if (!PedeMotivo(observacao, motivo, QStringLiteral("1"))) {
        Mensagem(QStringLiteral("Finalização não será processada!"));
        return;
    }
    EmTransacao(contrato, [&] { TContratoManutencaoHandle::FinalizarItem(contrato, motivo); });
}

void TContratoManutencaoFacade::BloqueiaItem(TContrato* contrato)
{
    QString observacao;
    int motivo = 0;
    if (!PedeMotivo(observacao, motivo, QStringLiteral("1"))) {
        Mensagem(QStringLiteral("Bloqueio não será processado!"));
        return;
    }
    EmTransacao(contrato, [&] { TContratoManutencaoHandle::BloquearItem(contrato, motivo); });
}

void TContratoManutencaoFacade::DesbloqueiaItem(TContrato* contrato)
{
    EmTransacao(contrato, [&] { TContratoManutencaoHandle::DesbloquearItem(contrato); });
}

void TContratoManutencaoFacade::AlteraUltimaCobranca(TContrato* contrato, const QDate& data)
{
    // Records a charge dated `data` with a zero decimal value and false as the last flag.
    EmTransacao(contrato, [&] { TContratoManutencaoHandle::RegistraCobranca(contrato, data, TKxDecimal(), false); });
}

void TContratoManutencaoFacade::GravaReajusteItem(TContrato* contrato, bool novo, const QDate& data,
                                                  const TKxDecimal& preco)
{
    EmTransacao(contrato, [&] {
        // A zero price means the item's current unit price. It is read inside the attempt, so a
        // rerun uses the reloaded item's price.
        const TKxDecimal valor =
            preco.IsZero() ? contrato->GetItems()->GetFieldAsCurrency(TContratoItem::precoUnitario) : preco;
        TContratoManutencaoHandle::GravaReajuste(contrato, true, novo, valor, 0, data);
    });
}

void TContratoManutencaoFacade::DesativaUltimaCobranca(TContrato* contrato)
{
    EmTransacao(contrato, [&] { TContratoManutencaoHandle::CancelarUltimaCobranca(contrato); });
}

void TContratoManutencaoFacade::EliminaReajuste(TContrato* contrato)
{
    EmTransacao(contrato, [&] { TContratoManutencaoHandle::ExcluirReajuste(contrato); });
}

TSqlComando TContratoManutencaoFacade::GetSQLPesquisa(qint64 cliente, const QString& registro,
                                                      const QVector<int>& status)
{
    return TContratoManutencaoDAO::GetSQLConsulta(cliente, registro, status);
}

QString TContratoManutencaoFacade::GetColunasStatus()
{
    QString texto;
    // ListaStatus fills the string through its reference argument.
    TContratoManutencaoHandle::ListaStatus(texto);
    return texto;
}
