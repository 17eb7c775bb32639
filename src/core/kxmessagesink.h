#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <deque>
#include <functional>
#include <initializer_list>

// Flags and answers of the message boxes, with the values every caller passes.
constexpr int MB_OK = 0;
constexpr int MB_YESNO = 4;
constexpr int MB_ICONHAND = 16;
constexpr int MB_ICONQUESTION = 32;
constexpr int MB_ICONEXCLAMATION = 48;
constexpr int IDOK = 1;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Every message and question box of the program goes through one sink: it gets
// the caption, the text and the flags (icon + buttons) and answers the button
// code. The business areas ask their questions here without knowing of any
// widget; the screen side puts its modal message box in as the default sink,
// and tests put a TKxScriptedMessageSink in its place, so nothing ever waits
// on a modal loop.
using TKxMessageSink = std::function<int(const QString& caption, const QString& text, int flags)>;

// Installs a sink and answers the one it replaces; an empty sink restores the default.
TKxMessageSink KxSetMessageSink(TKxMessageSink sink);
// The sink used while no other is installed (the screen side's message box).
// Without one, a box is logged and answered with its default button (Yes, OK):
// a program without a screen must never hang on a box nobody can answer.
void KxSetDefaultMessageSink(TKxMessageSink sink);
// The button a box answers when nobody is there to press one.
int KxDefaultAnswerOf(int flags);

// The standard boxes, all captioned "Atenção" unless stated.
// Kind 0: exclamation and OK; kind 1: the product's caption, no icon, OK; any
// other kind shows nothing and answers 0.
int Mensagem(QString text, int kind = 0);
// Yes and No, Yes the default: answers IDYES or IDNO.
int Pergunta(QString text);
// The box with that caption and flags iconFlags + buttonFlags; answers the button code.
int CaixaMensagem(QString text, QString caption, int iconFlags, int buttonFlags);
// The plain message box (product caption, no icon, OK).
void KxShowMessage(QString text);
// "Confirma Exclusão?" answered Yes.
bool ConfirmaExclusao();

// One box as it reached the sink.
struct TKxMessageAsked {
    QString Caption;
    QString Text;
    int Flags = 0;
};

// Test sink: records every box and answers from a queue. Installed while it
// lives; the previous sink comes back when it is destroyed. With the queue
// empty, an OK box answers IDOK and a question answers DefaultAnswer (No), and
// Unscripted counts those answers so a test can tell it was asked too much.
class TKxScriptedMessageSink final {
public:
    TKxScriptedMessageSink();
    explicit TKxScriptedMessageSink(std::initializer_list<int> answers);
    ~TKxScriptedMessageSink();
    TKxScriptedMessageSink(const TKxScriptedMessageSink&) = delete;
    TKxScriptedMessageSink& operator=(const TKxScriptedMessageSink&) = delete;

    void Answer(int code) { m_answers.push_back(code); }
    const QVector<TKxMessageAsked>& Asked() const { return m_asked; }
    int Count() const { return m_asked.size(); }
    const TKxMessageAsked& Last() const { return m_asked.constLast(); }
    // Texts of every box, in order.
    QStringList Texts() const;
    void Clear() { m_asked.clear(); m_unscripted = 0; }
    int Unscripted() const { return m_unscripted; }
    int PendingAnswers() const { return int(m_answers.size()); }

    int DefaultAnswer = IDNO;

private:
    int Ask(const QString& caption, const QString& text, int flags);

    TKxMessageSink m_previous;
    std::deque<int> m_answers;
    QVector<TKxMessageAsked> m_asked;
    int m_unscripted = 0;
};
