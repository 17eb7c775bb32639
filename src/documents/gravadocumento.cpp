#include "gravadocumento.h"

#include "business.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"

const char* const MsgDocumentoAlteradoOutraEstacao =
    "Outra estação de trabalho alterou este registro enquanto ele era gravado; nada foi gravado. "
    "Confira os dados e grave novamente.";

namespace {

// Counts the questions (Yes/No boxes) asked while it lives, passing every box
// on to the sink it replaced.
class TContaPerguntas final {
public:
    TContaPerguntas()
    {
        m_anterior = KxSetMessageSink([this](const QString& caption, const QString& text, int flags) {
            if ((flags & 0x0F) == MB_YESNO)
                ++m_perguntas;
            // The box goes to the replaced sink (or the default one) as if this one were not here.
            TKxMessageSink proprio = KxSetMessageSink(m_anterior);
            int resposta = 0;
            try {
                resposta = CaixaMensagem(text, caption, flags, 0);
            } catch (...) {
                m_anterior = KxSetMessageSink(std::move(proprio));
                throw;
            }
            m_anterior = KxSetMessageSink(std::move(proprio));
            return resposta;
        });
    }
    ~TContaPerguntas() { KxSetMessageSink(std::move(m_anterior)); }
    TContaPerguntas(const TContaPerguntas&) = delete;
    TContaPerguntas& operator=(const TContaPerguntas&) = delete;

    int Perguntas() const { return m_perguntas; }

private:
    TKxMessageSink m_anterior;
    int m_perguntas = 0;
};

} // namespace

void GravaDocumento(TBusiness* documento, int tentativas)
{
    if (!documento)
        return;
    if (tentativas < 1)
        tentativas = 1;
    for (int tentativa = 1;; ++tentativa) {
        TContaPerguntas perguntas;
        try {
            TKxTransacao transacao;
            if (documento->IsEditing())
                documento->Post();
            documento->ApplyUpdates(0);
            transacao.Commit();
            return;
        } catch (const EKxDatabaseError& error) {
            if (!error.IsUpdateConflict())
                throw;
            if (perguntas.Perguntas() > 0 || tentativa >= tentativas)
                throw EKxError(QString::fromUtf8(MsgDocumentoAlteradoOutraEstacao));
        }
    }
}
