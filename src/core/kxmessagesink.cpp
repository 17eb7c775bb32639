/*
 * Routes every message and question box through the current sink, then the default sink, then a
 * log line answered with the default button. Both sinks are function-local statics replaced by
 * value. TKxScriptedMessageSink installs itself as the current sink for its lifetime and puts back
 * the sink it displaced when destroyed. Scripted sinks nested in scope therefore unwind in reverse
 * order.
 */
#include "kxmessagesink.h"

#include <QDebug>

namespace KxMessageSinkImpl {

const QString ProductCaption = QStringLiteral("Kova ERP");
const QString Atencao = QStringLiteral("Atenção");

TKxMessageSink& CurrentSink()
{
    static TKxMessageSink sink;
    return sink;
}

TKxMessageSink& DefaultSink()
{
    static TKxMessageSink sink;
    return sink;
}

} // namespace KxMessageSinkImpl

TKxMessageSink KxSetMessageSink(TKxMessageSink sink)
{
    // Moving out empties the current sink before the new one is assigned. If the new one is empty,
    // CaixaMensagem falls through to the default sink.
    TKxMessageSink previous = std::move(KxMessageSinkImpl::CurrentSink());
    KxMessageSinkImpl::CurrentSink() = std::move(sink);
    return previous;
}

void KxSetDefaultMessageSink(TKxMessageSink sink)
{
    KxMessageSinkImpl::DefaultSink() = std::move(sink);
}

int KxDefaultAnswerOf(int flags)
{
    // Only the low four bits carry the buttons, so icons on top do not change the answer:
    // MB_ICONQUESTION + MB_YESNO is 36, and 36 & 15 is 4, giving IDYES.
    return (flags & 0x0F) == MB_YESNO ? IDYES : IDOK;
}

int CaixaMensagem(QString text, QString caption, int iconFlags, int buttonFlags)
{
    // Icon and button values sit in separate bits, so their sum equals their bitwise OR.
    const int flags = iconFlags + buttonFlags;
    // Copies: a sink may install another while it runs.
    const TKxMessageSink sink = KxMessageSinkImpl::CurrentSink();
    if (sink)
        return sink(caption, text, flags);
    const TKxMessageSink fallback = KxMessageSinkImpl::DefaultSink();
    if (fallback)
        return fallback(caption, text, flags);
    qWarning().noquote() << "Caixa de mensagem sem resposta:" << caption << "-" << text;
    return KxDefaultAnswerOf(flags);
}

int Mensagem(QString text, int kind)
{
    if (kind == 0)
        return CaixaMensagem(text, KxMessageSinkImpl::Atencao, MB_ICONEXCLAMATION, MB_OK);
    if (kind == 1)
        return CaixaMensagem(text, KxMessageSinkImpl::ProductCaption, 0, MB_OK);
    return 0;
}

int Pergunta(QString text)
{
    return CaixaMensagem(text, KxMessageSinkImpl::Atencao, MB_ICONQUESTION, MB_YESNO);
}

void KxShowMessage(QString text)
{
    CaixaMensagem(text, KxMessageSinkImpl::ProductCaption, 0, MB_OK);
}

bool ConfirmaExclusao()
{
    return Pergunta(QStringLiteral("Confirma Exclusão?")) == IDYES;
}

// ---------------------------------------------------------------------------

TKxScriptedMessageSink::TKxScriptedMessageSink()
{
    // The installed sink holds this, which is why the class cannot be copied.
    m_previous = KxSetMessageSink([this](const QString& caption, const QString& text, int flags) {
        return Ask(caption, text, flags);
    });
}

TKxScriptedMessageSink::TKxScriptedMessageSink(std::initializer_list<int> answers)
    : TKxScriptedMessageSink()
{
    // The delegated constructor has already installed the sink before the queue is filled.
    m_answers.assign(answers.begin(), answers.end());
}

TKxScriptedMessageSink::~TKxScriptedMessageSink()
{
    // Restores whatever was current at construction; any sink installed since then is dropped.
    KxSetMessageSink(std::move(m_previous));
}

QStringList TKxScriptedMessageSink::Texts() const
{
    QStringList texts;
    for (const TKxMessageAsked& asked : m_asked)
        texts << asked.Text;
    return texts;
}

int TKxScriptedMessageSink::Ask(const QString& caption, const QString& text, int flags)
{
    m_asked.append({caption, text, flags});
    if (!m_answers.empty()) {
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    ++m_unscripted;
    // Same rule as KxDefaultAnswerOf, except that a question answers DefaultAnswer instead of
    // IDYES.
    return (flags & 0x0F) == MB_YESNO ? DefaultAnswer : IDOK;
}
