#pragma once

#include "kxmessagesink.h"

#include <functional>

class TBusiness;

// Counts the questions (Yes/No boxes) asked while it lives, passing every box
// on to the sink it replaced: a save that asked nothing may be repeated
// silently after another workstation's change.
class TContaPerguntas final {
public:
    TContaPerguntas();
    ~TContaPerguntas();
    TContaPerguntas(const TContaPerguntas&) = delete;
    TContaPerguntas& operator=(const TContaPerguntas&) = delete;

    int Perguntas() const { return m_perguntas; }

private:
    TKxMessageSink m_anterior;
    int m_perguntas = 0;
};

// Saves a document (an order or a note with all its rows) in one transaction
// of the default connection: posts what is being edited, applies and commits.
// Another workstation's change to one of its rows shows as an update conflict;
// the save is then repeated whole, up to `tentativas` times, as long as no
// question was put to the user inside the transaction (an answer given on
// rows that have since changed must not be reused silently). Otherwise the
// conflict is reported plainly. Any failure leaves the document as the user
// left it, ready to be saved again.
void GravaDocumento(TBusiness* documento, int tentativas = 3);
// The same, with what belongs to the save written after the document is
// applied and before the commit (its automatic commissions, its data log);
// it runs again on each attempt, on the rows the attempt left.
void GravaDocumento(TBusiness* documento, const std::function<void()>& naTransacao, int tentativas = 3);

// The text shown when a save gives up on another workstation's change.
extern const char* const MsgDocumentoAlteradoOutraEstacao;
