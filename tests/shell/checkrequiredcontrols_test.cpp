/*
 * Tests CheckRequiredControls, which checks required controls for a value and, when any lacks one,
 * shows one message through the message sink and throws EKxAbort. The fixture lays out edits, a
 * combo and a check box on two tab pages of a shown form. Falha runs one check and turns the
 * outcome into the message text: empty for a pass, or a marker text when the sink and the throw
 * disagree. The tests cover blank controls joined into one message, a control's own valid message
 * replacing the standard line, the switch to the first failing control's tab, checking a single
 * control, and how zero counts on bound text and number columns.
 */
#include "errormanagehandle.h"

#include "kxcheckbox.h"
#include "kxcombobox.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxedit.h"
#include "labeldbedit.h"
#include "kxexception.h"
#include "kxmessagesink.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Three required edits on two pages: "Código" and "Data" (masked) on the
// first, "Valor" on the second, and a combo and a check box beside them.
class CheckRequiredControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_tabs = new QTabWidget(&m_form);
        auto* first = new QWidget;
        auto* second = new QWidget;
        m_tabs->addTab(first, QStringLiteral("Geral"));
        m_tabs->addTab(second, QStringLiteral("Valores"));
        auto* l1 = new QVBoxLayout(first);
        auto* l2 = new QVBoxLayout(second);
        m_codigo = Edit(first, QStringLiteral("Código"));
        m_data = Edit(first, QStringLiteral("Data"));
        // With this mask an empty edit still shows the literal characters, and the check must
        // treat that text as blank.
        m_data->SetMascara(QStringLiteral("!99/99/9999;1; "));
        m_combo = new TKxComboBox(first);
        m_combo->SetCaption(QStringLiteral("Tipo"));
        m_combo->addItems({QStringLiteral("A"), QStringLiteral("B")});
        // Index -1 leaves the combo with no choice, which counts as blank.
        m_combo->setCurrentIndex(-1);
        m_check = new TKxCheckBox(first);
        m_valor = Edit(second, QStringLiteral("Valor"));
        for (QWidget* w : {static_cast<QWidget*>(m_codigo), static_cast<QWidget*>(m_data),
                           static_cast<QWidget*>(m_combo), static_cast<QWidget*>(m_check)})
            l1->addWidget(w);
        l2->addWidget(m_valor);
        // Shown so the tab switch and focus done by a failing check act on visible widgets.
        m_form.show();
    }

    TKxEdit* Edit(QWidget* parent, const QString& caption)
    {
        auto* edit = new TKxEdit(parent);
        edit->SetCaption(caption);
        return edit;
    }

    // The message shown by a check that stops, "" when it passes.
    QString Falha(const QList<QWidget*>& controls, QWidget* control = nullptr)
    {
        // The sink lives for one call only, so Count reflects just this check.
        TKxScriptedMessageSink sink;
        try {
            CheckRequiredControls(controls, control);
        } catch (const EKxAbort&) {
            // A stop must show exactly one message; any other count returns "?", which fails the
            // comparison.
            return sink.Count() == 1 ? sink.Last().Text : QStringLiteral("?");
        }
        // A pass must show nothing. A message shown without EKxAbort returns a text no expectation
        // uses.
        return sink.Count() == 0 ? QString() : QStringLiteral("shown without stopping");
    }

    QWidget m_form;
    QTabWidget* m_tabs = nullptr;
    TKxEdit* m_codigo = nullptr;
    TKxEdit* m_data = nullptr;
    TKxComboBox* m_combo = nullptr;
    TKxCheckBox* m_check = nullptr;
    TKxEdit* m_valor = nullptr;
};

TEST_F(CheckRequiredControlsTest, EveryControlWithoutAValueIsToldInOneMessage)
{
    // The combo is left out here. The check box is included but never reported, because it always
    // holds a value.
    const QList<QWidget*> todos = {m_codigo, m_data, m_check, m_valor};
    // Starting on the second page makes the switch back to page 0 observable.
    m_tabs->setCurrentIndex(1);
    EXPECT_EQ(Falha(todos), QStringLiteral("O campo Código não pode estar em branco!\n"
                                           "O campo Data não pode estar em branco!\n"
                                           "O campo Valor não pode estar em branco!"));
    // The first of them comes into view.
    EXPECT_EQ(m_tabs->currentIndex(), 0);
    // The own message replaces the standard line only for Valor; Código keeps its standard text in
    // the same joined message.
    m_valor->SetValidMessage(QStringLiteral("Informe o valor do rateio."));
    m_data->setText(QStringLiteral("01/02/2026"));
    EXPECT_EQ(Falha(todos), QStringLiteral("O campo Código não pode estar em branco!\n"
                                           "Informe o valor do rateio."));
    // Cleared so the cases below expect the standard Valor line.
    m_valor->SetValidMessage(QString());

    struct Caso {
        const char* codigo;
        const char* data;
        const char* valor;
        const char* mensagem;  // "" passes
    } casos[] = {
        {"  ", "01/02/2026", "1", "O campo Código não pode estar em branco!"},
        {"A1", "", "1", "O campo Data não pode estar em branco!"},  // only the mask's "  /  /    "
        {"A1", "01/02/2026", "0,00", "O campo Valor não pode estar em branco!"},
        {"A1", "01/02/2026", "0", "O campo Valor não pode estar em branco!"},
        {"0", "01/02/2026", "1", "O campo Código não pode estar em branco!"},
        {"A1", "01/02/2026", "0,01", ""},
        {"00A", "01/02/2026", "10", ""},
    };
    // Each case sets all three texts, so nothing carries over between cases. For these unbound
    // edits blank, "0" and "0,00" count as empty, while "00A" and "0,01" pass.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.codigo);
        m_codigo->setText(QString::fromUtf8(caso.codigo));
        m_data->setText(QString::fromLatin1(caso.data));
        m_valor->setText(QString::fromLatin1(caso.valor));
        EXPECT_EQ(Falha(todos), QString::fromUtf8(caso.mensagem));
    }
}

TEST_F(CheckRequiredControlsTest, TheFailingControlComesIntoViewWithItsOwnMessage)
{
    m_codigo->setText(QStringLiteral("A1"));
    m_data->setText(QStringLiteral("01/02/2026"));
    m_valor->SetValidMessage(QStringLiteral("Informe o valor do rateio."));
    EXPECT_EQ(Falha({m_codigo, m_data, m_valor}), QStringLiteral("Informe o valor do rateio."));
    // Only Valor fails, and the current tab moves to its page 1.
    EXPECT_EQ(m_tabs->currentIndex(), 1);
}

TEST_F(CheckRequiredControlsTest, OnlyTheControlAskedForIsChecked)
{
    // With a control given, only that control is checked: m_codigo is blank but not reported.
    EXPECT_EQ(Falha({m_codigo, m_valor}, m_valor), QStringLiteral("O campo Valor não pode estar em branco!"));
    m_valor->setText(QStringLiteral("5"));
    EXPECT_EQ(Falha({m_codigo, m_valor}, m_valor), QString());
    // A combo without a choice is blank; a check box always holds a value.
    EXPECT_EQ(Falha({m_check, m_combo}), QStringLiteral("O campo Tipo não pode estar em branco!"));
    m_combo->setCurrentIndex(1);
    EXPECT_EQ(Falha({m_check, m_combo}), QString());
}

// Bound edits: on a text column "0" and "00" are codes the user typed (a tax
// situation "00"); on a number column they are zero.
TEST(CheckRequiredControlsBoundTest, ZeroIsAValueOnlyInATextColumn)
{
    // Client dataset with a text, an integer and a currency column of scale 4, bound to
    // TLabelDBEdit controls through one data source.
    TKxClientDataSet data;
    data.FieldDefs() = {{QStringLiteral("CST"), ftString, 3},
                        {QStringLiteral("FK_GRUPO"), ftInteger},
                        {QStringLiteral("PRECO"), ftCurrency, 4}};
    data.CreateDataSet();
    TKxDataSource source;
    source.SetDataSet(&data);
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto edit = [&](const QString& caption, const QString& field) {
        auto* e = new TLabelDBEdit(&form);
        e->SetCaption(caption);
        e->SetDataSource(&source);
        e->SetDataField(field);
        layout->addWidget(e);
        return e;
    };
    TLabelDBEdit* cst = edit(QStringLiteral("CST"), QStringLiteral("CST"));
    TLabelDBEdit* grupo = edit(QStringLiteral("Grupo"), QStringLiteral("FK_GRUPO"));
    TLabelDBEdit* preco = edit(QStringLiteral("Preço"), QStringLiteral("PRECO"));
    form.show();

    // QVariant() is a null value. TKxDecimal(0, 4) is zero, and TKxDecimal(100, 4) is 100 units at
    // four decimal places, that is 0,0100, matching the PRECO scale.
    struct Caso {
        const char* nome;
        QWidget* controle;
        const char* campo;
        QVariant valor;
        bool falha;
    } casos[] = {
        {"text \"00\"", cst, "CST", QStringLiteral("00"), false},
        {"text \"0\"", cst, "CST", QStringLiteral("0"), false},
        {"text blank", cst, "CST", QStringLiteral("  "), true},
        {"text null", cst, "CST", QVariant(), true},
        {"integer 0", grupo, "FK_GRUPO", 0, true},
        {"integer 7", grupo, "FK_GRUPO", 7, false},
        {"money 0", preco, "PRECO", QVariant::fromValue(TKxDecimal(0, 4)), true},
        {"money 0,01", preco, "PRECO", QVariant::fromValue(TKxDecimal(100, 4)), false},
    };
    // One appended row is reused. Each case writes one field and checks only its own control, so
    // the other fields do not affect the outcome.
    data.Append();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        data.FieldByName(QString::fromLatin1(caso.campo))->SetValue(caso.valor);
        TKxScriptedMessageSink sink;
        bool parou = false;
        try {
            CheckRequiredControls({cst, grupo, preco}, caso.controle);
        } catch (const EKxAbort&) {
            parou = true;
        }
        EXPECT_EQ(parou, caso.falha);
        // A stop must come with exactly one message, and a pass with none.
        EXPECT_EQ(sink.Count(), caso.falha ? 1 : 0);
    }
}

} // namespace
