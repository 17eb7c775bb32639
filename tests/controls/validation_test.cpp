/*
 * Tests how error-check lines of the form "message [FIELD,Display,Severity]" are split by
 * ExtraiErrorCheck and how CheckErrorList walks a list of them against a form. CheckErrorList
 * shows each line through the message sink: an Error stops the walk with an OK box, while anything
 * else is asked as a yes/no question, where No goes on and Yes stops. When it stops on a line, it
 * selects the tab holding the edit bound to that field and data source and focuses it.
 * TKxScriptedMessageSink records every box and answers from its scripted list, so no dialog waits
 * for a user.
 */
#include "kxerrorcheck.h"

#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxmessages.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// One table row: name becomes the test's suffix, line is the input, and the last four are the
// expected Message, FieldName, DisplayName and Severity.
struct ExtraiCase {
    const char* name;
    const char* line;
    const char* message;
    const char* field;
    const char* display;
    const char* severity;
};

class Extrai : public ::testing::TestWithParam<ExtraiCase> {};

// Per the rows, the message is everything before "[", trailing space included. A missing "]" still
// yields field and display but no severity, and no "[" leaves every part empty.
TEST_P(Extrai, SplitsTheLine)
{
    const ExtraiCase c = GetParam();
    const ErrorCheck check = ExtraiErrorCheck(QString::fromUtf8(c.line));
    EXPECT_EQ(check.Message, QString::fromUtf8(c.message));
    EXPECT_EQ(check.FieldName, QString::fromUtf8(c.field));
    EXPECT_EQ(check.DisplayName, QString::fromUtf8(c.display));
    EXPECT_EQ(check.Severity, QString::fromUtf8(c.severity));
}

// The lambda names each instance after its row, so every name must be unique and usable as a
// test-name identifier.
INSTANTIATE_TEST_SUITE_P(
    Validation, Extrai,
    ::testing::Values(ExtraiCase{"AllParts", "Valor inválido [VALOR,Valor,Error]", "Valor inválido ", "VALOR", "Valor", "Error"},
                      ExtraiCase{"NoBracket", "Sem colchete", "", "", "", ""},
                      ExtraiCase{"NoComma", "Msg [CAMPO]", "Msg ", "", "", ""},
                      ExtraiCase{"NoSecondComma", "Msg [CAMPO,Nome]", "Msg ", "CAMPO", "", ""},
                      ExtraiCase{"NoClosingBracket", "Msg [CAMPO,Nome,Warning", "Msg ", "CAMPO", "Nome", ""},
                      ExtraiCase{"EmptyMessage", "[A,B,Warning] resto", "", "A", "B", "Warning"}),
    [](const ::testing::TestParamInfo<ExtraiCase>& info) { return std::string(info.param.name); });

// A form with two pages; the edits are bound by their DataField and DataSource.
class Walker : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&m_form);
        m_tabs = new QTabWidget(&m_form);
        layout->addWidget(m_tabs);
        auto* page1 = new QWidget;
        auto* page2 = new QWidget;
        m_tabs->addTab(page1, QStringLiteral("Geral"));
        m_tabs->addTab(page2, QStringLiteral("Valores"));
        m_nome = Bound(page1, "NOME", &m_source);
        m_other = Bound(page2, "VALOR", &m_otherSource);  // same field, another source
        // Lower-case "valor" still matches field VALOR because field names are compared
        // upper-cased. It sits after m_other, so a search that ignored DataSource would reach the
        // wrong edit first.
        m_valor = Bound(page2, "valor", &m_source);
        m_form.show();
        m_form.activateWindow();
        // The focus checks need an active window; without one QApplication::focusWidget() stays
        // null.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_form));
        // Focus starts on m_nome so each test can tell whether CheckErrorList moved it.
        m_nome->setFocus();
        QApplication::processEvents();
    }

    // Binds through the plain dynamic properties "DataField" and "DataSource", with the source
    // stored as a QObject* inside a QVariant.
    QLineEdit* Bound(QWidget* page, const char* field, QObject* source)
    {
        auto* edit = new QLineEdit(page);
        new QVBoxLayout(page);
        page->layout()->addWidget(edit);
        edit->setProperty("DataField", QString::fromLatin1(field));
        edit->setProperty("DataSource", QVariant::fromValue(source));
        return edit;
    }

    QWidget m_form;
    QObject m_source, m_otherSource;
    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_nome = nullptr;
    QLineEdit* m_valor = nullptr;
    QLineEdit* m_other = nullptr;
};

// An empty list answers false, so true is not what "nothing reported" returns.
TEST_F(Walker, NoLinesAnswersFalse)
{
    TKxScriptedMessageSink sink;
    EXPECT_FALSE(CheckErrorList({}, &m_form, &m_source));
    EXPECT_EQ(sink.Count(), 0);
}

// The Error comes first, so only one box appears and the Warning after it is never shown. Its edit
// is on page index 1, so the tab switches before focusing.
TEST_F(Walker, AnErrorIsShownStopsAndFocusesItsControlOnItsPage)
{
    TKxScriptedMessageSink sink;
    const QStringList lines{QStringLiteral("Valor não pode ser negativo [VALOR,Valor,Error]"),
                            QStringLiteral("Nome curto [NOME,Nome,Warning]")};
    EXPECT_FALSE(CheckErrorList(lines, &m_form, &m_source));
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_EQ(sink.Last().Text, QStringLiteral("Valor não pode ser negativo "));
    EXPECT_EQ(sink.Last().Caption, QStringLiteral("Atenção"));
    EXPECT_EQ(sink.Last().Flags, MB_ICONEXCLAMATION + MB_OK);
    EXPECT_EQ(m_tabs->currentIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), m_valor);
}

// Both answers are No, so every line is shown with "\rDeseja Alterar?" appended and the call
// answers true. Focus ends on the last line's control, NOME on page 0.
TEST_F(Walker, WarningsAnsweredNoLetTheSaveGo)
{
    TKxScriptedMessageSink sink{IDNO, IDNO};
    const QStringList lines{QStringLiteral("Valor alto [VALOR,Valor,Warning]"),
                            QStringLiteral("Nome curto [NOME,Nome,error]")};  // the case matters: a warning
    EXPECT_TRUE(CheckErrorList(lines, &m_form, &m_source));
    EXPECT_EQ(sink.Texts(), (QStringList{QStringLiteral("Valor alto \rDeseja Alterar?"),
                                         QStringLiteral("Nome curto \rDeseja Alterar?")}));
    EXPECT_EQ(sink.Last().Flags, MB_ICONQUESTION + MB_YESNO);
    EXPECT_EQ(QApplication::focusWidget(), m_nome);
    EXPECT_EQ(m_tabs->currentIndex(), 0);
}

// The second answer, Yes, stops at "Valor alto": the Error line after it is never shown, and focus
// lands on VALOR's edit.
TEST_F(Walker, AWarningAnsweredYesStopsThere)
{
    TKxScriptedMessageSink sink{IDNO, IDYES};
    const QStringList lines{QStringLiteral("Nome curto [NOME,Nome,Warning]"),
                            QStringLiteral("Valor alto [VALOR,Valor,Warning]"),
                            QStringLiteral("Nunca mostrado [NOME,Nome,Error]")};
    EXPECT_FALSE(CheckErrorList(lines, &m_form, &m_source));
    EXPECT_EQ(sink.Count(), 2);
    EXPECT_EQ(QApplication::focusWidget(), m_valor);
}

// OBS has no bound edit, so the walk stops and focus stays where it was.
TEST_F(Walker, AFieldWithoutAControlStopsWithoutMovingTheFocus)
{
    TKxScriptedMessageSink sink;
    EXPECT_FALSE(CheckErrorList({QStringLiteral("Falta [OBS,Obs,Error]")}, &m_form, &m_source));
    EXPECT_EQ(QApplication::focusWidget(), m_nome);
    // A line without its parts has no severity: asked about with an empty message.
    sink.Answer(IDYES);
    // The line has no parts, so it counts as a warning with an empty message; the Yes answer stops
    // and returns false.
    EXPECT_FALSE(CheckErrorList({QStringLiteral("sem partes")}, &m_form, &m_source));
    EXPECT_EQ(sink.Last().Text, QStringLiteral("\rDeseja Alterar?"));
    EXPECT_EQ(QApplication::focusWidget(), m_nome);
}

// A missing property or a null widget yields an empty string, and set text comes back upper-cased.
TEST(Validation, GetDataFieldNameReadsThePropertyInUpperCase)
{
    QLineEdit edit;
    EXPECT_EQ(GetDataFieldName(&edit), QString());
    edit.setProperty("DataField", QStringLiteral("pk_cliente"));
    EXPECT_EQ(GetDataFieldName(&edit), QStringLiteral("PK_CLIENTE"));
    EXPECT_EQ(GetDataFieldName(nullptr), QString());
}

} // namespace

namespace {

// The data-aware edits are found by their own binding.
TEST(Validation, FocusesTheDataAwareEditBoundToTheField)
{
    // A real dataset with one integer field VALOR, opened and attached to a TKxDataSource, so the
    // edit below binds the way a form would.
    TKxDataSet data;
    TKxFieldDef def;
    def.Name = QStringLiteral("VALOR");
    def.DataType = ftInteger;
    data.FieldDefs().append(def);
    data.Open();
    TKxDataSource source;
    source.SetDataSet(&data);

    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* first = new QLineEdit(&form);
    // TKxDBEdit is bound by SetDataSource/SetDataField rather than by dynamic properties, with the
    // mixed-case "Valor" read back as VALOR.
    auto* valor = new TKxDBEdit(&form);
    valor->SetDataSource(&source);
    valor->SetDataField(QStringLiteral("Valor"));
    layout->addWidget(first);
    layout->addWidget(valor);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    first->setFocus();
    QApplication::processEvents();

    EXPECT_EQ(GetDataFieldName(valor), QStringLiteral("VALOR"));
    TKxScriptedMessageSink sink;
    // Focus starts on first, and the Error line must move it to the data-aware edit.
    EXPECT_FALSE(CheckErrorList({QStringLiteral("Negativo [VALOR,Valor,Error]")}, &form, &source));
    EXPECT_EQ(QApplication::focusWidget(), valor);
}

} // namespace
