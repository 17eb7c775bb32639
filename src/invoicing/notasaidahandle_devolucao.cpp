// Returns: the incoming notes an outgoing return, processing or transfer note
// refers to follow its quantities, and an outgoing note whose goods come back
// takes its status from what was returned of each item.
#include "notasaidahandle.h"

#include "notaentradahandle.h"
#include "osbeneficiamentoservico.h"

#include "itemnota.h"
#include "notaentrada.h"
#include "notasaida.h"
#include "opernota.h"

#include "fincrec.h"
#include "kxexception.h"
#include "ocorrenciamanager.h"

#include <QDateTime>

namespace notasaidadevolucao {

// Validation off on an object for the guard's life, back on however it ends.
class TSemValidacao final {
public:
    // Keeps the incoming notes that an outgoing note refers to in step with its quantities, and
    // sets an outgoing note's status from how much of each item came back. AtualizaReferenciadas
    // loads the referenced incoming notes, then writes the returned quantities in or takes them
    // back. It lets each incoming note update itself against this note and frees the loaded list
    // on both the failing and the succeeding path. AtualizaStatusDevolucao reads qtdDevolvida per
    // item and picks one of the Marca* statuses; ProcessaDevolucao runs it with the incoming
    // note's flags, settles orders or titles and saves the outgoing note.
    explicit TSemValidacao(TBusiness* objeto) : m_objeto(objeto) { m_objeto->DisableValidation(); }
    ~TSemValidacao() { m_objeto->EnableValidation(); }
    TSemValidacao(const TSemValidacao&) = delete;
    TSemValidacao& operator=(const TSemValidacao&) = delete;

private:
    TBusiness* m_objeto;
};

// Saves the cursor position of an active object and restores it when the scope ends; an inactive
// object is left alone. A failure while restoring is swallowed so the destructor never throws,
// even while another exception is unwinding.
class TGuardaPosicao final {
public:
    explicit TGuardaPosicao(TBusiness* objeto) : m_objeto(objeto)
    {
        if (m_objeto->Active()) {
            m_objeto->PushBookmark();
            m_guardou = true;
        }
    }
    ~TGuardaPosicao()
    {
        if (m_guardou) {
            try {
                m_objeto->PopBookmark();
            } catch (...) {
            }
        }
    }
    TGuardaPosicao(const TGuardaPosicao&) = delete;
    TGuardaPosicao& operator=(const TGuardaPosicao&) = delete;

private:
    TBusiness* m_objeto;
    bool m_guardou = false;
};

// Every status write and referenced-note update here goes through this check, so a note that is
// not a TNotaSaida stops with an error before anything is written.
TNotaSaida* Saida(TNota* nota)
{
    auto* saida = qobject_cast<TNotaSaida*>(nota);
    if (!saida)
        throw EKxError(QStringLiteral("-A nota informada não é uma nota de saída."));
    return saida;
}

// Validation is off only for the single status write and comes back on when the guard leaves
// scope, even on error.
void MarcaStatus(TNota* nota, int status)
{
    TNotaSaida* saida = Saida(nota);
    TSemValidacao semValidacao(saida);
    saida->SetFieldAsInteger(TNotaSaida::fk_notaSaidaStatus, status);
}

// None of the three set means the note's operation refers to no incoming notes.
struct TFlags {
    bool devolucao = false;
    bool beneficiamento = false;
    bool transferencia = false;
    bool Algum() const { return devolucao || beneficiamento || transferencia; }
};

// A note with no operation, or with an empty one, gets all three flags false.
TFlags FlagsDa(TNota* nota)
{
    TFlags flags;
    TOperNota* operacao = nota->GetOperNota();
    if (!operacao || operacao->IsEmpty())
        return flags;
    flags.devolucao = operacao->GetFieldAsBoolean(TOperNota::devolucao);
    flags.beneficiamento = operacao->GetFieldAsBoolean(TOperNota::beneficiamento);
    flags.transferencia = operacao->GetFieldAsBoolean(TOperNota::Transferencia);
    return flags;
}

// The referenced incoming notes get their returned quantities and are saved
// in the caller's transaction.
void AtualizaReferenciadas(TNota* nota, bool estorno)
{
    // Operations that are neither return, processing nor transfer have nothing to update, and
    // nothing is loaded.
    if (!FlagsDa(nota).Algum())
        return;
    TNotaHandle::TNotasReferenciadas lista;
    try {
        // Fills lista with the incoming notes this note refers to; the factory builds each one as
        // TNotaEntrada, which is what lets the loop below use static_cast on them.
        TNotaHandle::GetNotasReferenciadas(
            nota, [] { return std::make_unique<TNotaEntrada>(); }, lista);
        if (!lista.empty()) {
            TNotaSaida* saida = Saida(nota);
            // With estorno false this note's quantities are added to the returned amounts of the
            // referenced notes; with true they are taken back.
            TNotaHandle::AtualizaQtdDevolvida(nota, lista, estorno);
            // While cancelling, the incoming notes see this note as being
            // cancelled: what their receipts wrote off is taken back under
            // the cancelling document type.
            const bool marcaCancelamento =
                estorno && !saida->GetFieldAsDateTime(TNotaSaida::dataCancelamento).isValid();
            // The date is set only when none is there, so a note already carrying a cancellation
            // date keeps its own; the temporary date is today at midnight.
            if (marcaCancelamento) {
                TSemValidacao semValidacao(saida);
                saida->SetFieldAsDateTime(TNotaSaida::dataCancelamento,
                                          QDateTime(QDate::currentDate(), QTime()));
            }
            try {
                for (const std::unique_ptr<TNota>& referenciada : lista)
                    TNotaEntradaHandle::AtualizaNotaDevolvidaPorSaida(
                        static_cast<TNotaEntrada*>(referenciada.get()), saida);
            } catch (...) {
                // The temporary date is cleared before the error goes on, so a failed update never
                // leaves the note looking cancelled.
                if (marcaCancelamento) {
                    TSemValidacao semValidacao(saida);
                    saida->FieldOf(TNotaSaida::dataCancelamento)->Clear();
                }
                throw;
            }
            // Cleared again on success as well: the date only exists while the incoming notes are
            // being updated.
            if (marcaCancelamento) {
                TSemValidacao semValidacao(saida);
                saida->FieldOf(TNotaSaida::dataCancelamento)->Clear();
            }
            // The processing orders behind the returned items take their
            // certificates in this same transaction.
            if (!estorno)
                TOsBeneficiamentoServico::AtualizaOrdens(saida);
        }
    } catch (...) {
        // The loaded notes are freed whichever step threw, then the error goes on to the caller.
        TNotaHandle::LiberaNotasReferenciadas(lista);
        throw;
    }
    TNotaHandle::LiberaNotasReferenciadas(lista);
}

} // namespace notasaidadevolucao

void TNotaSaidaHandle::AtualizaNotasReferenciadas(TNota* nota)
{
    notasaidadevolucao::AtualizaReferenciadas(nota, false);
}

void TNotaSaidaHandle::EstornaNotasReferenciadas(TNota* nota)
{
    notasaidadevolucao::AtualizaReferenciadas(nota, true);
}

// An item counts as fully returned once qtdDevolvida reaches its quantity, and as partly returned
// when some but not all came back. Example: quantities 10 and 5 with 10 and 0 returned give some
// returned but not all, so a partial mark. No active items leaves both false.
void TNotaSaidaHandle::AtualizaStatusDevolucao(TNota* nota, bool devolucao, bool transferencia, bool beneficiamento)
{
    using namespace notasaidadevolucao;
    TItemNota* itens = nota->GetItems();
    bool algumDevolvido = false;
    bool todosDevolvidos = true;
    if (itens->Active() && !itens->IsEmpty()) {
        TGuardaPosicao guarda(itens);
        for (itens->First(); !itens->Eof(); itens->Next()) {
            const TKxDecimal quantidade = itens->GetFieldAsDecimal(TItemPedidoNota::quantidade);
            const TKxDecimal devolvida = itens->GetFieldAsDecimal(TItemNota::qtdDevolvida);
            if (quantidade > devolvida) {
                todosDevolvidos = false;
                if (devolvida.Sign() > 0)
                    algumDevolvido = true;
            } else {
                algumDevolvido = true;
            }
        }
    } else {
        todosDevolvidos = false;
    }

    // With nothing returned the note goes back to status 2, the value MarcaEmitida writes.
    if (!algumDevolvido) {
        MarcaStatus(nota, 2);
        return;
    }
    // Transfer takes precedence over return and processing; with none of the three flags the note
    // is marked as returned.
    if (transferencia)
        todosDevolvidos ? MarcaTransferidaTotal(nota) : MarcaTransferidaParcial(nota);
    else if (devolucao || beneficiamento)
        todosDevolvidos ? MarcaDevolvidaTotal(nota) : MarcaDevolvidaParcial(nota);
    else
        todosDevolvidos ? MarcaRetornadaTotal(nota) : MarcaRetornadaParcial(nota);
}

void TNotaSaidaHandle::ProcessaDevolucao(TNota* nota, TNota* notaEntrada, bool atualizaPedidos)
{
    using namespace notasaidadevolucao;
    // The flags come from the incoming note's operation, not from the outgoing note's.
    const TFlags flags = FlagsDa(notaEntrada);
    AtualizaStatusDevolucao(nota, flags.devolucao, flags.transferencia, flags.beneficiamento);
    // Only a return touches orders or titles: the orders when atualizaPedidos is true, otherwise
    // the titles are written off with a notice.
    if (flags.devolucao) {
        if (atualizaPedidos)
            AtualizaPedidos(nota);
        else
            CancelaTitulosComAviso(nota, notaEntrada);
    }
    // Post runs only when a change left the note in edit, then ApplyUpdates(0); both happen with
    // validation off for the guard's scope.
    TSemValidacao semValidacao(nota);
    if (nota->IsEditing())
        nota->Post();
    nota->ApplyUpdates(0);
}

// Each Marca* method writes one status value through MarcaStatus and nothing else.
void TNotaSaidaHandle::MarcaDevolvidaParcial(TNota* nota)
{
    notasaidadevolucao::MarcaStatus(nota, 5);
}

void TNotaSaidaHandle::MarcaDevolvidaTotal(TNota* nota)
{
    notasaidadevolucao::MarcaStatus(nota, 6);
}

void TNotaSaidaHandle::MarcaRetornadaParcial(TNota* nota)
{
    notasaidadevolucao::MarcaStatus(nota, 7);
}

void TNotaSaidaHandle::MarcaRetornadaTotal(TNota* nota)
{
    notasaidadevolucao::MarcaStatus(nota, 8);
}

void TNotaSaidaHandle::MarcaTransferidaParcial(TNota* nota)
{
    notasaidadevolucao::MarcaStatus(nota, 11);
}

void TNotaSaidaHandle::MarcaTransferidaTotal(TNota* nota)
{
    notasaidadevolucao::MarcaStatus(nota, 12);
}

void TNotaSaidaHandle::CancelaTitulosComAviso(TNota* nota, TNota* notaEntrada)
{
    QString naoTratados;
    // BaixaPorDevolucao writes off the note's titles against the incoming note and returns in
    // naoTratados the text of whatever it did not handle.
    TfinCRec::BaixaPorDevolucao(nota->PKValue().toLongLong(), 215, naoTratados, notaEntrada, 140);
    if (naoTratados.trimmed().isEmpty())
        return;
    // Only left-over text raises a task; if occurrence map 20 does not load, the text is dropped
    // without an error.
    TOcorrenciaManager ocorrencia;
    if (!ocorrencia.CarregaMapa(20))
        return;
    ocorrencia.Texto = naoTratados;
    ocorrencia.IdDoc = nota->PKValue().toLongLong();
    ocorrencia.Referencia = nota->GetFieldAsString(TPedidoNota::numero).trimmed();
    ocorrencia.GeraTarefa();
}
