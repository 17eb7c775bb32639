/*
 * Saves a document in one transaction of the default connection and retries after update
 * conflicts. During each attempt a TContaPerguntas replaces the message sink to count Yes/No
 * questions. A conflict is retried only when that attempt asked nothing and attempts remain; any
 * other database error propagates unchanged.
 */
#include "gravadocumento.h"

#include "business.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"

// Shown when a conflict cannot be retried, either because the attempt asked a question or because
// the attempts ran out.
const char* const MsgDocumentoAlteradoOutraEstacao =
    "Outra estação de trabalho alterou este registro enquanto ele era gravado; nada foi gravado. "
    "Confira os dados e grave novamente.";

TContaPerguntas::TContaPerguntas()
{
    // Keeps the sink it replaces so that every box can still be shown. The low four bits of flags
    // hold the button set, so a box counts as a question only when that set is MB_YESNO.
    m_anterior = KxSetMessageSink([this](const QString& caption, const QString& text, int flags) {
        // Masking the flags keeps icon and default-button bits from hiding a Yes/No box.
        if ((flags & 0x0F) == MB_YESNO)
            ++m_perguntas;
        // The box goes to the replaced sink (or the default one) as if this one were not here.
        TKxMessageSink proprio = KxSetMessageSink(m_anterior);
        int resposta = 0;
        try {
            // Its own sink is taken out while the box is shown, so a box raised from inside this
            // one goes straight to the previous sink. It is reinstated on return and on exceptions
            // alike.
            resposta = CaixaMensagem(text, caption, flags, 0);
        } catch (...) {
            m_anterior = KxSetMessageSink(std::move(proprio));
            throw;
        }
        m_anterior = KxSetMessageSink(std::move(proprio));
        return resposta;
    });
}

TContaPerguntas::~TContaPerguntas()
{
    // Hands the original sink back; a sink installed by someone else after this one would be
    // replaced as well.
    KxSetMessageSink(std::move(m_anterior));
}

void GravaDocumento(TBusiness* documento, int tentativas)
{
    GravaDocumento(documento, std::function<void()>(), tentativas);
}

void GravaDocumento(TBusiness* documento, const std::function<void()>& naTransacao, int tentativas)
{
    if (!documento)
        return;
    // A value of zero or less still makes one attempt.
    if (tentativas < 1)
        tentativas = 1;
    for (int tentativa = 1;; ++tentativa) {
        // Each attempt gets a fresh counter, so a question from an earlier attempt does not stop a
        // later one from being retried.
        TContaPerguntas perguntas;
        try {
            // Each attempt has its own transaction; leaving the try by an exception skips the
            // Commit.
            TKxTransacao transacao;
            if (documento->IsEditing())
                documento->Post();
            documento->ApplyUpdates(0);
            if (naTransacao)
                naTransacao();
            transacao.Commit();
            return;
        } catch (const EKxDatabaseError& error) {
            // Only update conflicts are retried; every other database error is rethrown as it is.
            if (!error.IsUpdateConflict())
                throw;
            // With 3 attempts, conflicts on attempts 1 and 2 loop again; a conflict on attempt 3,
            // or on any attempt that asked a question, throws the message.
            if (perguntas.Perguntas() > 0 || tentativa >= tentativas)
                throw EKxError(QString::fromUtf8(MsgDocumentoAlteradoOutraEstacao));
        }
    }
}
