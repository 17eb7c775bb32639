/*
 * Checks TKxDBEdit and the other data-aware controls against a one-row data set: how each field
 * type is shown, how typing starts an edit and writes the field, and how invalid or out-of-range
 * values keep the focus and block the post. ExitFixture adds two unbound TKxEdit controls to test
 * the exit protocol: OnExit may throw EKxAbort to refuse silently or EKxError to show a message,
 * and the global flags read through GetSaidaAbortada and GetIgnorarSaida record and skip refusals.
 * Last come caption placing, combo box and check box values, and TKxEditNum's key filter.
 */
#include "kxdatasource.h"
#include "kxcampodigitado.h"
#include "kxexception.h"
#include "kxfocusguard.h"
#include "kxmessages.h"
#include "kxeditnum.h"
#include "labeldbedit.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Turns a QString into a std::string so failing expectations print readable text.
std::string S(const QString& s)
{
    return s.toStdString();
}

// A window with a data set of one row and the edits bound to it.
class EditsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears the shared exit flags so an exit refused in an earlier test does not carry into
        // this one.
        KxSetSaidaAbortada(false);
        SetIgnorarSaida(false);
        data = std::make_unique<TKxClientDataSet>();
        data->FieldDefs() = {
            {QStringLiteral("ID"), ftInteger},
            {QStringLiteral("NOME"), ftString, 40},
            {QStringLiteral("VALOR"), ftCurrency},
            {QStringLiteral("PERC"), ftFloat},
            {QStringLiteral("DATA"), ftDate},
            {QStringLiteral("CPF"), ftString, 14},
            {QStringLiteral("ATIVO"), ftString, 3},
            {QStringLiteral("PRECO"), ftBCD, 2, 15},
        };
        data->CreateDataSet();
        data->Append();
        data->FieldByName(QStringLiteral("ID"))->SetAsInteger(42);
        // The spaces around the name check that it is shown untrimmed when unfocused and trimmed
        // when focused.
        data->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("  Ana  "));
        data->FieldByName(QStringLiteral("VALOR"))->SetAsString(QStringLiteral("234,5"));
        data->FieldByName(QStringLiteral("PERC"))->SetAsFloat(12.5);
        data->FieldByName(QStringLiteral("DATA"))->SetAsDate(QDate(2024, 1, 31));
        data->FieldByName(QStringLiteral("CPF"))->SetAsString(QStringLiteral("12345678901"));
        data->FieldByName(QStringLiteral("ATIVO"))->SetAsString(QStringLiteral("1"));
        data->Post();
        source = new TKxDataSource(&window);
        source->SetDataSet(data.get());
        window.resize(500, 400);
    }

    void TearDown() override
    {
        // Rights are set through a static call keyed by the data set, so they are cleared before
        // the data set goes away.
        TKxDataSource::SetDireitos(data.get(), QString());
        source->SetDataSet(nullptr);
    }

    // Names the edit after its field and binds it; it is not shown until Show is called.
    TKxDBEdit* Edit(const QString& field, int top)
    {
        auto* edit = new TKxDBEdit(&window);
        edit->setObjectName(field);
        edit->setGeometry(10, top, 150, 21);
        edit->SetDataSource(source);
        edit->SetDataField(field);
        return edit;
    }

    void Show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void Type(QWidget* w, const QString& text) { QTest::keyClicks(w, text); }

    std::unique_ptr<TKxClientDataSet> data;
    QWidget window;
    TKxDataSource* source = nullptr;
    TKxScriptedMessageSink messages;
};

TEST_F(EditsTest, FieldShownByItsType)
{
    struct Case {
        const char* field;
        const char* moeda;
        int decimais;
        const char* mascara;
        const char* shown;
    };
    // PERC 12.5 at 0 decimals rounds to 13, the integer ID ignores Decimais, and PRECO was never
    // set, so it shows nothing even with a currency.
    const Case cases[] = {
        {"VALOR", "R$ ", 2, "", "R$  234,50"},
        {"PERC", "%", 2, "", "% 12,50"},
        {"PERC", "", 0, "", "13"},
        {"ID", "", 2, "", "42"},
        {"DATA", "", 2, "", "31/01/2024"},
        {"CPF", "", 2, "999.999.999-99;0; ", "123.456.789-01"},
        {"NOME", "", 2, "", "  Ana  "},
        {"PRECO", "R$ ", 2, "", ""},
    };
    for (const Case& c : cases) {
        TKxDBEdit* edit = Edit(QString::fromUtf8(c.field), 10);
        edit->SetMoeda(QString::fromUtf8(c.moeda));
        edit->SetDecimais(c.decimais);
        edit->SetMascara(QString::fromUtf8(c.mascara));
        EXPECT_EQ(S(edit->displayText()), c.shown) << c.field;
        delete edit;
    }
}

TEST_F(EditsTest, StoredWithPunctuationShowsTheSame)
{
    data->Edit();
    data->FieldByName(QStringLiteral("CPF"))->SetAsString(QStringLiteral("123.456.789-01"));
    data->Post();
    TKxDBEdit* edit = Edit(QStringLiteral("CPF"), 10);
    edit->SetMascara(QStringLiteral("999.999.999-99;0; "));
    // A value stored with its punctuation comes out the same, with no doubled literals.
    EXPECT_EQ(S(edit->displayText()), "123.456.789-01");
}

TEST_F(EditsTest, NullShowsNothingAndDateTakesTheDateMask)
{
    data->Edit();
    for (const char* name : {"VALOR", "ID", "DATA"})
        data->FieldByName(QString::fromUtf8(name))->Clear();
    data->Post();
    TKxDBEdit* valor = Edit(QStringLiteral("VALOR"), 10);
    valor->SetMoeda(QStringLiteral("R$ "));
    TKxDBEdit* id = Edit(QStringLiteral("ID"), 40);
    TKxDBEdit* date = Edit(QStringLiteral("DATA"), 70);
    EXPECT_EQ(S(valor->displayText()), "");
    EXPECT_EQ(S(id->displayText()), "");
    // A null date still shows the blank date pattern because a date field takes the date mask
    // without SetMascara.
    EXPECT_EQ(S(date->displayText()), "  /  /    ");
    EXPECT_EQ(S(date->EditMask().Source), "!99/99/9999;1; ");
}

TEST_F(EditsTest, FocusedEditShowsBareValue)
{
    TKxDBEdit* valor = Edit(QStringLiteral("VALOR"), 10);
    valor->SetMoeda(QStringLiteral("R$ "));
    TKxDBEdit* nome = Edit(QStringLiteral("NOME"), 40);
    Show();
    data->Edit();
    valor->setFocus();
    // While focused, 234,5 is shown as stored, with no padding to two decimals.
    EXPECT_EQ(S(valor->displayText()), "234,5");
    nome->setFocus();
    EXPECT_EQ(S(valor->displayText()), "R$  234,50");
    // nome has the focus here, and a focused edit shows its value trimmed.
    EXPECT_EQ(S(nome->displayText()), "Ana");
}

TEST_F(EditsTest, TypingStartsTheEditAndLeavingWritesTheValue)
{
    TKxDBEdit* valor = Edit(QStringLiteral("VALOR"), 10);
    TKxDBEdit* nome = Edit(QStringLiteral("NOME"), 40);
    Show();
    valor->setFocus();
    // Entering the edit alone does not start editing the data set.
    ASSERT_EQ(data->State(), dsBrowse);
    valor->selectAll();
    // The trailing minus makes the value negative: -99,9, stored as the unscaled -999 at scale 1.
    Type(valor, QStringLiteral("99,9-"));
    EXPECT_EQ(data->State(), dsEdit);
    nome->setFocus();
    EXPECT_TRUE(nome->hasFocus());
    EXPECT_EQ(data->FieldByName(QStringLiteral("VALOR"))->AsBCD(), TKxDecimal(-999, 1));
}

TEST_F(EditsTest, IntegerEditDropsLettersAndComma)
{
    TKxDBEdit* id = Edit(QStringLiteral("ID"), 10);
    Show();
    id->setFocus();
    id->selectAll();
    Type(id, QStringLiteral("1a,2-"));
    // Letters and the comma are dropped from an integer field, while the minus sign stays.
    EXPECT_EQ(S(id->text()), "12-");
}

TEST_F(EditsTest, TypingNeverStartsAnEditTheRightsForbid)
{
    TKxDBEdit* nome = Edit(QStringLiteral("NOME"), 10);
    Show();
    // Under these rights typing is refused: the data set stays in browse state and the text is not
    // changed.
    TKxDataSource::SetDireitos(data.get(), QStringLiteral("1011"));
    nome->setFocus();
    Type(nome, QStringLiteral("xyz"));
    EXPECT_EQ(data->State(), dsBrowse);
    EXPECT_EQ(S(nome->text()), "Ana");
    // With these rights the same typing starts the edit.
    TKxDataSource::SetDireitos(data.get(), QStringLiteral("1111"));
    Type(nome, QStringLiteral("x"));
    EXPECT_EQ(data->State(), dsEdit);
}

TEST_F(EditsTest, NoAutoEditLeavesTheEditToTheNavigator)
{
    source->AutoEdit = false;
    TKxDBEdit* nome = Edit(QStringLiteral("NOME"), 10);
    Show();
    nome->setFocus();
    Type(nome, QStringLiteral("xyz"));
    EXPECT_EQ(data->State(), dsBrowse);
    // Without AutoEdit the edit stays read-only until the data set itself goes into edit state.
    EXPECT_TRUE(nome->isReadOnly());
    data->Edit();
    EXPECT_FALSE(nome->isReadOnly());
}

TEST_F(EditsTest, InvalidDateIsRefusedAndKeepsTheFocus)
{
    TKxDBEdit* date = Edit(QStringLiteral("DATA"), 10);
    TKxDBEdit* nome = Edit(QStringLiteral("NOME"), 40);
    Show();
    date->setFocus();
    date->setCursorPosition(0);
    Type(date, QStringLiteral("31022024"));
    EXPECT_EQ(data->State(), dsEdit);
    nome->setFocus();
    // The invalid date keeps the focus, sets the abort flag and shows one message.
    EXPECT_TRUE(date->hasFocus());
    EXPECT_TRUE(GetSaidaAbortada());
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_TRUE(messages.Last().Text.contains(QStringLiteral("data válida"))) << S(messages.Last().Text);
    // The typed text stays, the field keeps its value, and the post is refused.
    EXPECT_EQ(S(date->displayText()), "31/02/2024");
    EXPECT_EQ(data->FieldByName(QStringLiteral("DATA"))->AsDate(), QDate(2024, 1, 31));
    // The post is refused while the control holds the invalid text, and the data set stays in edit
    // state.
    EXPECT_THROW(data->Post(), EKxError);
    EXPECT_EQ(data->State(), dsEdit);
}

TEST_F(EditsTest, BlankDateBecomesNull)
{
    TKxDBEdit* date = Edit(QStringLiteral("DATA"), 10);
    TKxDBEdit* nome = Edit(QStringLiteral("NOME"), 40);
    Show();
    date->setFocus();
    date->selectAll();
    // Clearing the whole date leaves the empty pattern, which is written as null with no message.
    QTest::keyClick(date, Qt::Key_Delete);
    nome->setFocus();
    EXPECT_TRUE(nome->hasFocus());
    EXPECT_TRUE(data->FieldByName(QStringLiteral("DATA"))->IsNull());
    EXPECT_EQ(messages.Count(), 0);
}

TEST_F(EditsTest, MaxValorRefusesLeavingAndSaving)
{
    TKxDBEdit* perc = Edit(QStringLiteral("PERC"), 10);
    perc->SetMaxValor(100);
    TKxDBEdit* nome = Edit(QStringLiteral("NOME"), 40);
    Show();
    perc->setFocus();
    perc->selectAll();
    Type(perc, QStringLiteral("100"));
    nome->setFocus();
    // 100 equals MaxValor and is accepted, so the bound includes the limit.
    EXPECT_TRUE(nome->hasFocus());
    EXPECT_EQ(messages.Count(), 0);

    perc->setFocus();
    perc->selectAll();
    Type(perc, QStringLiteral("150"));
    nome->setFocus();
    EXPECT_TRUE(perc->hasFocus());
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(S(messages.Last().Text), "Valor acima da faixa permitida!");
    EXPECT_TRUE(GetSaidaAbortada());
    try {
        data->Post();
        FAIL() << "posted a value above MaxValor";
    } catch (const EKxError& e) {
        // The message the post throws starts with a dash, while the one shown on exit does not.
        EXPECT_EQ(S(e.Message()), "-Valor acima da faixa permitida!");
    }
    EXPECT_EQ(data->State(), dsEdit);
}

TEST_F(EditsTest, BrowseStateNeverWritesTheField)
{
    TKxDBEdit* nome = Edit(QStringLiteral("NOME"), 10);
    nome->setText(QStringLiteral("mudado"));
    // Even with the link marked modified, WritePending does not write while the data set is in
    // browse state.
    nome->DataLink()->SetModified();
    nome->DataLink()->WritePending();
    EXPECT_EQ(S(data->FieldByName(QStringLiteral("NOME"))->AsString()), "  Ana  ");
}

TEST_F(EditsTest, EscapeRestoresTheField)
{
    TKxDBEdit* nome = Edit(QStringLiteral("NOME"), 10);
    Show();
    nome->setFocus();
    nome->selectAll();
    Type(nome, QStringLiteral("Bia"));
    QTest::keyClick(nome, Qt::Key_Escape);
    // Escape brings back the field value, shown trimmed because the edit has focus.
    EXPECT_EQ(S(nome->text()), "Ana");
}

// --- exit protocol

struct ExitFixture : EditsTest {
    // Builds the bound-edit fixture and adds two unbound edits, with focus on the first so moving
    // it to the second is an exit.
    void SetUp() override
    {
        EditsTest::SetUp();
        first = new TKxEdit(&window);
        first->setGeometry(10, 10, 100, 21);
        second = new TKxEdit(&window);
        second->setGeometry(10, 60, 100, 21);
        Show();
        first->setFocus();
    }
    TKxEdit* first = nullptr;
    TKxEdit* second = nullptr;
};

TEST_F(ExitFixture, SilentAbortKeepsFocusAndMarksTheFlag)
{
    int exits = 0;
    first->OnExit = [&](QWidget*) {
        ++exits;
        // EKxAbort refuses the exit without a message.
        throw EKxAbort();
    };
    second->setFocus();
    EXPECT_TRUE(first->hasFocus());
    EXPECT_TRUE(GetSaidaAbortada());
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(messages.Count(), 0);

    // The navigator's switch skips the handler once.
    SetIgnorarSaida(true);
    second->setFocus();
    EXPECT_TRUE(second->hasFocus());
    EXPECT_FALSE(GetSaidaAbortada());
    EXPECT_FALSE(GetIgnorarSaida());
    EXPECT_EQ(exits, 1);
}

TEST_F(ExitFixture, ErrorIsShownAndKeepsFocus)
{
    // EKxError is shown with its text as given, dash included, and the focus stays.
    first->OnExit = [](QWidget*) { throw EKxError(QStringLiteral("-Informe o nome.")); };
    second->setFocus();
    EXPECT_TRUE(first->hasFocus());
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(S(messages.Last().Text), "-Informe o nome.");
}

TEST_F(ExitFixture, TabAndClickAskTheControlFirst)
{
    bool refuse = true;
    int exits = 0;
    first->OnExit = [&](QWidget*) {
        ++exits;
        if (refuse)
            throw EKxAbort();
    };
    // Tab asks OnExit first and is refused, so the focus does not move.
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_TRUE(first->hasFocus());
    EXPECT_EQ(exits, 1);

    // A click reaches the window first: refused, the other control never gets it.
    QPushButton* button = new QPushButton(QStringLiteral("OK"), &window);
    button->setGeometry(200, 10, 80, 25);
    button->show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    // The click goes to the window at the button's position, which is how it reaches the exit
    // check before the button.
    const QPoint at = button->mapTo(&window, QPoint(10, 10));
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(first->hasFocus());
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(exits, 2);

    refuse = false;
    // Return also moves the focus, and the handler runs only once for that move.
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_TRUE(second->hasFocus());
    EXPECT_EQ(exits, 3);  // once, not again when the focus left
}

// The exit handler tells a field the user typed in from one the focus merely
// passed through: only keys that change the text count, and each visit starts
// afresh. Outside a visit (a handler called by the save) nothing is skipped.
TEST_F(ExitFixture, TypingMarksTheVisitAndPassingThroughDoesNot)
{
    QList<bool> soPassou;
    first->OnExit = [&](QWidget* sender) { soPassou << KxSoPassou(sender); };
    struct Caso {
        const char* nome;
        std::function<void()> acao;
        bool passou;
    };
    const std::vector<Caso> casos = {
        {"nothing", [] {}, true},
        {"arrows and Home", [&] {
             QTest::keyClick(first, Qt::Key_Left);
             QTest::keyClick(first, Qt::Key_Home);
         }, true},
        {"a letter", [&] { QTest::keyClick(first, Qt::Key_A); }, false},
        {"Backspace", [&] { QTest::keyClick(first, Qt::Key_Backspace); }, false},
        {"Delete", [&] { QTest::keyClick(first, Qt::Key_Delete); }, false},
        {"paste", [&] { QTest::keySequence(first, QKeySequence::Paste); }, false},
        {"a look-up choice", [&] { KxMarcaDigitado(first); }, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The list is cleared for each case, so each expects exactly one exit call.
        soPassou.clear();
        first->setFocus();
        caso.acao();
        QTest::keyClick(first, Qt::Key_Tab);
        EXPECT_TRUE(second->hasFocus());
        EXPECT_EQ(soPassou, QList<bool>{caso.passou});
    }
    // Not in a visit: the handler checks as before.
    EXPECT_FALSE(KxSoPassou(first));
    EXPECT_FALSE(KxSoPassou(nullptr));
}

TEST_F(ExitFixture, FocusColourComesAndGoes)
{
    const QColor before = second->palette().color(QPalette::Base);
    second->setFocus();
    // The focused edit turns money green and gets its old base colour back when it loses focus.
    EXPECT_EQ(second->palette().color(QPalette::Base), KxColorMoneyGreen());
    first->setFocus();
    EXPECT_EQ(second->palette().color(QPalette::Base), before);

    // A control already in the focus colour keeps it.
    QPalette p = second->palette();
    p.setColor(QPalette::Base, KxColorMoneyGreen());
    second->setPalette(p);
    second->setFocus();
    first->setFocus();
    // Here the colour saved on entry is already money green, so the edit stays green after
    // leaving.
    EXPECT_EQ(second->palette().color(QPalette::Base), KxColorMoneyGreen());
}

TEST_F(ExitFixture, ActionButtonRunsTheEnabledActionAndFocuses)
{
    auto* action = new QAction(&window);
    QWidget* sender = nullptr;
    QObject::connect(action, &QAction::triggered, [&] { sender = KxLinkSender(); });
    QStringList events;
    second->SetOnBeforeLink([&](QWidget*) { events << QStringLiteral("before"); });
    second->SetOnAfterLink([&](QWidget*) { events << QStringLiteral("after"); });
    // Setting an action shows the captioned control's button.
    second->SetAction(action);
    EXPECT_TRUE(second->Captioned()->Button()->isVisible());
    // LinkClick runs before-link, triggers the action with the edit as KxLinkSender, runs
    // after-link, and focuses the edit.
    second->LinkClick();
    EXPECT_EQ(sender, second);
    EXPECT_EQ(events.join(QLatin1Char(',')).toStdString(), "before,after");
    EXPECT_TRUE(second->hasFocus());

    action->setEnabled(false);
    first->setFocus();
    sender = nullptr;
    second->LinkClick();
    // With the action disabled nothing is triggered, but the edit still takes the focus.
    EXPECT_EQ(sender, nullptr);
    EXPECT_TRUE(second->hasFocus());
}

// --- label placing

TEST(CaptionedLabel, PlacedBySideAndSpace)
{
    QWidget parent;
    TKxEdit edit(&parent);
    edit.SetCaption(QStringLiteral("Nome"));
    TKXBoundLabel* label = edit.SubLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->buddy(), &edit);
    label->resize(60, 13);
    edit.setGeometry(100, 50, 120, 21);
    edit.SetCaptionPosition(lpLeft);
    // Left: x is 100 - 60 - 3 = 37, and y centres 13 in 21, 50 + 4 = 54.
    EXPECT_EQ(label->x(), 37);
    EXPECT_EQ(label->y(), 54);
    edit.SetCaptionPosition(lpAbove);
    // Above: y is 50 - 13 - 3 = 34; below: 50 + 21 + 3 = 74.
    EXPECT_EQ(label->pos(), QPoint(100, 34));
    edit.SetCaptionPosition(lpBelow);
    EXPECT_EQ(label->pos(), QPoint(100, 74));
    edit.SetCaptionPosition(lpRight);
    // Right: x is 100 + 120 + 3 = 223.
    EXPECT_EQ(label->x(), 223);
    auto* action = new QAction(&parent);
    edit.SetAction(action);
    // The action button is put at 223 and the label moves past its 24 pixels to 247.
    EXPECT_EQ(label->x(), 100 + 120 + 24 + 3);
    EXPECT_EQ(edit.Captioned()->Button()->x(), 223);
}

// --- combo box and check box

TEST_F(EditsTest, ComboShowsTextsAndStoresCodes)
{
    data->Edit();
    // The stored value has blanks around it and still matches the key 1, so Ativo is shown.
    data->FieldByName(QStringLiteral("ATIVO"))->SetAsString(QStringLiteral(" 1 "));
    auto* combo = new TKxDBComboBox(&window);
    combo->SetStyle(csDropDownList);
    combo->addItems({QStringLiteral("Inativo"), QStringLiteral("Ativo")});
    combo->SetItemsKey({QStringLiteral("0"), QStringLiteral("1")});
    combo->SetDataSource(source);
    combo->SetDataField(QStringLiteral("ATIVO"));
    EXPECT_EQ(S(combo->Text()), "Ativo");
    combo->setCurrentIndex(0);
    combo->DataLink()->SetModified();
    combo->DataLink()->WritePending();
    // Choosing index 0 writes its key, 0, not the text.
    EXPECT_EQ(S(data->FieldByName(QStringLiteral("ATIVO"))->AsString()), "0");

    data->FieldByName(QStringLiteral("ATIVO"))->SetAsString(QStringLiteral("7"));
    // 7 has no key; the drop-down list shows no item and the editable combo shows the raw 7.
    EXPECT_EQ(combo->currentIndex(), -1);
    auto* editable = new TKxDBComboBox(&window);
    editable->addItems({QStringLiteral("Inativo"), QStringLiteral("Ativo")});
    editable->SetItemsKey({QStringLiteral("0"), QStringLiteral("1")});
    editable->SetDataSource(source);
    editable->SetDataField(QStringLiteral("ATIVO"));
    EXPECT_EQ(S(editable->Text()), "7");
}

TEST_F(EditsTest, CheckBoxValues)
{
    auto* check = new TKxDbCheckBox(&window);
    check->SetDataSource(source);
    check->SetDataField(QStringLiteral("ATIVO"));
    struct Case {
        const char* value;
        Qt::CheckState state;
    };
    data->Edit();
    // 1 checks the box, 0 clears it, and any other value shows the third state.
    for (const Case& c : {Case{"1", Qt::Checked}, Case{"0", Qt::Unchecked}, Case{"x", Qt::PartiallyChecked}}) {
        data->FieldByName(QStringLiteral("ATIVO"))->SetAsString(QString::fromUtf8(c.value));
        EXPECT_EQ(check->checkState(), c.state) << c.value;
    }
    check->SetValueChecked(QStringLiteral("S;1"));
    data->FieldByName(QStringLiteral("ATIVO"))->SetAsString(QStringLiteral("s"));
    // The values in ValueChecked are separated by ; and match regardless of case, so s counts as
    // checked.
    EXPECT_EQ(check->checkState(), Qt::Checked);
    data->FieldByName(QStringLiteral("ATIVO"))->SetAsString(QStringLiteral("0"));
    check->click();
    check->DataLink()->WritePending();
    // A click to checked writes the first value in the list, S.
    EXPECT_EQ(S(data->FieldByName(QStringLiteral("ATIVO"))->AsString()), "S");
    data->Cancel();

    // A record being inserted gets "0" as soon as the state is read.
    check->SetValueChecked(QStringLiteral("1"));
    data->Append();
    // The box reads a null field on a new record, writes 0 and shows unchecked.
    EXPECT_EQ(S(data->FieldByName(QStringLiteral("ATIVO"))->AsString()), "0");
    EXPECT_EQ(check->checkState(), Qt::Unchecked);
}

TEST_F(EditsTest, CheckBoxDoesNotToggleWithoutTheEdit)
{
    source->AutoEdit = false;
    auto* check = new TKxDbCheckBox(&window);
    check->SetDataSource(source);
    check->SetDataField(QStringLiteral("ATIVO"));
    check->click();
    // Without AutoEdit, and with the data set in browse state, the click is undone and the box
    // stays checked from the stored 1.
    EXPECT_EQ(check->checkState(), Qt::Checked);
}

TEST(EditNum, KeyFilter)
{
    TKxEditNum edit;
    QTest::keyClicks(&edit, QStringLiteral("-12a,5b"));
    // Letters are dropped while the minus and the decimal comma are kept.
    EXPECT_EQ(S(edit.text()), "-12,5");
}

} // namespace
