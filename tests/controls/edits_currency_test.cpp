/*
 * Checks how TLabelDBEdit shows the decimal fields of a one-row data set: with the currency text
 * in front while unfocused, as a bare number while being typed in, and how a typed value is
 * stored. The fixture builds the data set and a source under a plain window. Edit creates one
 * bound edit per call, and Show activates the window, which the focus tests need before setFocus
 * can move the focus.
 */
#include "kxdatasource.h"
#include "kxexitcontrol.h"
#include "kxmessages.h"
#include "labeldbedit.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

// Money in the edits: every decimal field (the driver's scaled NUMERICs come
// as ftBCD) shows Moeda before the number when the edit is not being typed in.
namespace {

// Turns a QString into a std::string so failing expectations print readable text.
std::string S(const QString& s)
{
    return s.toStdString();
}

class EditsCurrency : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears the shared exit flags so an exit refused in an earlier test does not carry into
        // this one.
        KxSetSaidaAbortada(false);
        SetIgnorarSaida(false);
        data = std::make_unique<TKxClientDataSet>();
        // Scales 2, 0 and 4 on the BCD fields test how the scale affects the separators; GRANDE's
        // precision of 24 and the plain ftCurrency field check that those types get the symbol
        // too.
        data->FieldDefs() = {
            {QStringLiteral("LIMITE"), ftBCD, 2, 15},
            {QStringLiteral("QTDE"), ftBCD, 0, 15},
            {QStringLiteral("TAXA"), ftBCD, 4, 15},
            {QStringLiteral("GRANDE"), ftFMTBcd, 2, 24},
            {QStringLiteral("VALOR"), ftCurrency},
            {QStringLiteral("NOME"), ftString, 20},
        };
        data->CreateDataSet();
        data->Append();
        // Values are given with a comma as the decimal separator, as the displays expect.
        data->FieldByName(QStringLiteral("LIMITE"))->SetAsString(QStringLiteral("15250,75"));
        data->FieldByName(QStringLiteral("QTDE"))->SetAsString(QStringLiteral("1500"));
        data->FieldByName(QStringLiteral("TAXA"))->SetAsString(QStringLiteral("-2,675"));
        data->FieldByName(QStringLiteral("GRANDE"))->SetAsString(QStringLiteral("1234567,8"));
        data->FieldByName(QStringLiteral("VALOR"))->SetAsString(QStringLiteral("0,5"));
        data->Post();
        source = new TKxDataSource(&window);
        source->SetDataSet(data.get());
        window.resize(400, 300);
    }

    // Unbinds the data set from the source before the fixture members are destroyed.
    void TearDown() override { source->SetDataSet(nullptr); }

    // Every edit created by this helper is placed at the same x, so tests with several edits give
    // different tops to keep them apart.
    TLabelDBEdit* Edit(const char* field, const QString& moeda, int decimais, int top = 10)
    {
        auto* edit = new TLabelDBEdit(&window);
        edit->setGeometry(10, top, 150, 21);
        edit->SetDataSource(source);
        edit->SetDataField(QString::fromLatin1(field));
        edit->SetMoeda(moeda);
        edit->SetDecimais(decimais);
        return edit;
    }

    void Show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    std::unique_ptr<TKxClientDataSet> data;
    QWidget window;
    TKxDataSource* source = nullptr;
    TKxScriptedMessageSink messages;
};

TEST_F(EditsCurrency, UnfocusedDecimalsShowTheSymbolBeforeTheNumber)
{
    struct Case {
        const char* field;
        const char* moeda;
        int decimais;
        const char* shown;
    };
    // A space is always put between the symbol and the number, so R$ plus space shows two spaces.
    // With 0 decimals 15250,75 rounds to 15.251, and TAXA's -2,675 becomes -2,68 at 2 decimals.
    const Case cases[] = {
        {"LIMITE", "R$ ", 2, "R$  15.250,75"},
        {"LIMITE", "", 2, "15.250,75"},
        {"LIMITE", "R$ ", 0, "R$  15.251"},
        // Thousands dots of a whole decimal are no decimal point.
        {"QTDE", "R$ ", 2, "R$  1.500,00"},
        {"TAXA", "%", 2, "% -2,68"},
        {"GRANDE", "R$", 2, "R$ 1.234.567,80"},
        {"VALOR", "R$ ", 2, "R$  0,50"},
    };
    for (const Case& c : cases) {
        TLabelDBEdit* edit = Edit(c.field, QString::fromUtf8(c.moeda), c.decimais);
        EXPECT_EQ(S(edit->displayText()), c.shown) << c.field << " " << c.moeda << " " << c.decimais;
        // Deleted after each case so only one edit is bound at a time.
        delete edit;
    }
}

// Typed in, the number is bare; left, the symbol is back; a read-only field
// entered loses its symbol and separators.
TEST_F(EditsCurrency, FocusShowsTheBareNumber)
{
    TLabelDBEdit* limite = Edit("LIMITE", QStringLiteral("R$ "), 2, 10);
    TLabelDBEdit* fixo = Edit("LIMITE", QStringLiteral("R$ "), 2, 40);
    fixo->SetReadOnly(true);
    TLabelDBEdit* nome = Edit("NOME", QString(), 2, 70);
    Show();
    // Puts the data set into edit state before any edit gets focus.
    data->Edit();
    limite->setFocus();
    EXPECT_EQ(S(limite->displayText()), "15250,75");
    // Taking the focus away from limite is what brings its symbol and separators back.
    fixo->setFocus();
    EXPECT_EQ(S(limite->displayText()), "R$  15.250,75");
    EXPECT_EQ(S(fixo->displayText()), "15250,75");
    nome->setFocus();
    EXPECT_EQ(S(fixo->displayText()), "R$  15.250,75");
}

TEST_F(EditsCurrency, TypedValueIsStoredAndShownWithTheSymbol)
{
    TLabelDBEdit* limite = Edit("LIMITE", QStringLiteral("R$ "), 2, 10);
    TLabelDBEdit* nome = Edit("NOME", QString(), 2, 40);
    Show();
    limite->setFocus();
    limite->selectAll();
    // Typed with no explicit data->Edit(); the typing itself starts the edit.
    QTest::keyClicks(limite, QStringLiteral("2500,5"));
    nome->setFocus();
    ASSERT_TRUE(nome->hasFocus());
    // 2500,5 stored at scale 2 is the unscaled integer 250050.
    EXPECT_EQ(data->FieldByName(QStringLiteral("LIMITE"))->AsBCD(), TKxDecimal(250050, 2));
    EXPECT_EQ(S(limite->displayText()), "R$  2.500,50");
}

} // namespace
