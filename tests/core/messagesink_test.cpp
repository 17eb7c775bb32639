// Which sink answers a box: the installed one, else the screen side's default,
// else nobody (logged, default button), and a script comes and goes cleanly.
#include "kxmessagesink.h"

#include <gtest/gtest.h>

namespace {

class MessageSinkTest : public ::testing::Test {
protected:
    // Resetting the default sink keeps a handler that captured a finished test's local list from
    // answering boxes in later tests.
    void TearDown() override { KxSetDefaultMessageSink(nullptr); }
};

TEST_F(MessageSinkTest, WithoutAnySinkTheDefaultButtonAnswers)
{
    // KxSetMessageSink returns the sink it replaces, so clearing it here and restoring it at the
    // end leaves other tests' setup intact.
    const TKxMessageSink previous = KxSetMessageSink(nullptr);
    struct Caso {
        int icon;
        int buttons;
        int answer;
    } casos[] = {{MB_ICONQUESTION, MB_YESNO, IDYES}, {MB_ICONEXCLAMATION, MB_OK, IDOK}, {0, MB_OK, IDOK}};
    // With no sink at all each box gets its default button: IDYES for Yes/No, IDOK for OK, with or
    // without an icon.
    for (const Caso& c : casos)
        EXPECT_EQ(CaixaMensagem(QStringLiteral("texto"), QStringLiteral("Atenção"), c.icon, c.buttons), c.answer);
    KxSetMessageSink(previous);
}

TEST_F(MessageSinkTest, DefaultSinkAnswersUntilAScriptTakesOver)
{
    QStringList shown;
    KxSetDefaultMessageSink([&shown](const QString& caption, const QString& text, int flags) {
        shown << caption + QLatin1Char('|') + text;
        return IDNO;
    });
    EXPECT_EQ(Pergunta(QStringLiteral("Continua?")), IDNO);
    {
        // The one scripted IDYES goes to the deletion question; the "Feito" OK box finds the
        // script empty and counts as unscripted.
        TKxScriptedMessageSink sink{IDYES};
        EXPECT_TRUE(ConfirmaExclusao());
        Mensagem(QStringLiteral("Feito"), 1);
        Mensagem(QStringLiteral("Nada"), 2);  // shows nothing
        EXPECT_EQ(sink.Texts(), (QStringList{QStringLiteral("Confirma Exclusão?"), QStringLiteral("Feito")}));
        EXPECT_EQ(sink.Asked().at(1).Caption, QStringLiteral("Kova ERP"));
        EXPECT_EQ(sink.Unscripted(), 1);  // the OK box took no scripted answer
    }
    // Once the scripted sink is gone the default sink answers again, and this box carries the
    // standard caption.
    KxShowMessage(QStringLiteral("Depois"));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Atenção|Continua?"), QStringLiteral("Kova ERP|Depois")}));
}

TEST_F(MessageSinkTest, NestedScriptsRestoreTheirPredecessor)
{
    TKxScriptedMessageSink outer;
    {
        TKxScriptedMessageSink inner;
        inner.DefaultAnswer = IDYES;
        EXPECT_EQ(Pergunta(QStringLiteral("Interna?")), IDYES);
        EXPECT_EQ(inner.Unscripted(), 1);
    }
    // With the inner script destroyed, the outer one, which has no default answer set, answers
    // IDNO and records only this question.
    EXPECT_EQ(Pergunta(QStringLiteral("Externa?")), IDNO);
    EXPECT_EQ(outer.Texts(), QStringList{QStringLiteral("Externa?")});
}

}  // namespace
