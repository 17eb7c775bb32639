#include "kxedit.h"
#include "kxeditcursor.h"
#include "kxexception.h"
#include "kxmessagesink.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A click lands on the middle of the edit, as a user clicks without aiming.
void ClickInTheMiddle(QLineEdit* edit)
{
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
}

// Whatever point of a masked edit the user clicks, the typed characters fill
// it from its first blank position and none is dropped.
TEST(MaskedEditCursor, TypingAfterAClickAnywhereKeepsEveryCharacter)
{
    struct Caso {
        const char* nome;
        const char* mascara;
        const char* antes;   // already in the edit
        const char* digitado;
        const char* valor;   // MaskedText afterwards
    } casos[] = {
        {"CNPJ", "99.999.999/9999-99;0; ", "", "11222333000181", "11222333000181"},
        {"CPF", "999.999.999-99;0; ", "", "12345678909", "12345678909"},
        {"CEP", "99999-999;0; ", "", "01310100", "01310100"},
        {"telefone", "(99) 9999-9999;0; ", "", "1133334444", "1133334444"},
        {"data", "!99/99/9999;1; ", "", "31122026", "31/12/2026"},
        {"CNPJ começado", "99.999.999/9999-99;0; ", "1122", "2333000181", "11222333000181"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        auto* outro = new QLineEdit(&form);
        auto* edit = new TKxEdit(&form);
        edit->SetMascara(QString::fromUtf8(caso.mascara));
        edit->setMinimumWidth(300);
        layout->addWidget(outro);
        layout->addWidget(edit);
        edit->setText(QString::fromLatin1(caso.antes));
        form.show();
        QApplication::setActiveWindow(&form);
        outro->setFocus();

        ClickInTheMiddle(edit);
        ASSERT_TRUE(edit->hasFocus());
        EXPECT_EQ(edit->cursorPosition(), KxPrimeiraPosicaoVazia(edit));
        QTest::keyClicks(edit, QString::fromLatin1(caso.digitado));
        EXPECT_EQ(edit->MaskedText(), QString::fromUtf8(caso.valor));
    }
}

// A filled edit keeps the cursor where the user clicked, to mend one digit.
TEST(MaskedEditCursor, AClickInAFilledEditStaysWhereClicked)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* edit = new TKxEdit(&form);
    edit->SetMascara(QStringLiteral("99.999.999/9999-99;0; "));
    edit->setMinimumWidth(300);
    layout->addWidget(edit);
    edit->setText(QStringLiteral("11222333000181"));
    form.show();
    QApplication::setActiveWindow(&form);
    const QPoint ponto(40, edit->height() / 2);
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, ponto);
    EXPECT_EQ(edit->cursorPosition(), edit->cursorPositionAt(ponto));
    EXPECT_GT(edit->cursorPosition(), 0);
    EXPECT_EQ(KxPrimeiraPosicaoVazia(edit), edit->displayText().size());
}

// A refused exit gives the focus back; what the user types next fills the
// date from its start (the cursor had been left past the blanks).
TEST(MaskedEditCursor, TypingAfterARefusedExitFillsTheDate)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* data = new TKxEdit(&form);
    data->SetMascara(QStringLiteral("!99/99/9999;1; "));
    auto* outro = new QLineEdit(&form);
    layout->addWidget(data);
    layout->addWidget(outro);
    data->OnExit = [data](QWidget*) {
        if (data->MaskedText().isEmpty())
            throw EKxError(QStringLiteral("O campo Data deve ser preenchido!"));
    };
    form.show();
    QApplication::setActiveWindow(&form);
    data->setFocus();
    data->setCursorPosition(data->displayText().size());

    TKxScriptedMessageSink sink;
    outro->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(sink.Count(), 1);
    ASSERT_TRUE(data->hasFocus());
    QApplication::processEvents();
    QTest::keyClicks(data, QStringLiteral("01022026"));
    EXPECT_EQ(data->MaskedText(), QStringLiteral("01/02/2026"));
}

} // namespace
