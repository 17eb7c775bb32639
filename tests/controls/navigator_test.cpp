/*
 * Exercises the toolbar navigator against in-memory data sets built by MakeData: its fixed button
 * layout, which buttons are enabled for each mix of rights string, data set state and cursor
 * position, and what clicks do. The Clicks fixture binds a three-row set and records each
 * operation code reported after an operation and each record-change notification, so tests can
 * compare the operations that ran with the buttons' tags. ExitProtocol puts the navigator in a
 * real, active window beside exit-checked edits, so focus changes happen. The exit flags are
 * process-wide, so each fixture's TearDown clears them before the next test.
 */
#include "kxtoolnavigator.h"

#include "kxdataset.h"
#include "kxexception.h"
#include "kxedit.h"
#include "kxexitcontrol.h"
#include "kxmessages.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// An in-memory data set of `rows` names.
std::unique_ptr<TKxDataSet> MakeData(int rows, const QString& name = QStringLiteral("QDADOS"))
{
    // Builds one 20-character NOME field, fills rows N1, N2, ... and puts the cursor back on the
    // first row, so a caller that wants another row must move afterwards. With zero rows the loop
    // adds nothing and the set stays open and empty.
    auto data = std::make_unique<TKxDataSet>();
    data->Name = name;
    TKxFieldDef def;
    def.Name = QStringLiteral("NOME");
    def.Size = 20;
    data->FieldDefs().append(def);
    data->Open();
    for (int i = 0; i < rows; ++i) {
        data->Append();
        data->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("N%1").arg(i + 1));
        data->Post();
    }
    data->First();
    return data;
}

// The enabled state of the nine buttons (dividers skipped), as "1"/"0".
QString Enabled(const TKxToolNavigator& navigator)
{
    QString result;
    // The order matches the expected strings: Novo, Editar, Deletar, Gravar, Cancelar, then the
    // four movement buttons. Indexes 3 and 6 are the dividers and are left out, so the result
    // always has nine characters.
    for (int index : {nbNovo, nbEditar, nbDeletar, nbGravar, nbCancelar, nbPrimeiro, nbAnterior, nbProximo, nbUltimo})
        result += navigator.Buttons(index)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return result;
}

TEST(Navigator, ButtonsSitAtTheirFixedIndexes)
{
    TKxToolNavigator navigator;
    // Eleven actions: nine buttons and two separators. The tags 1 to 5 are the same numbers the
    // Clicks tests see reported after Novo, Editar, Deletar, Gravar and Cancelar, while the
    // movement buttons carry 0.
    ASSERT_EQ(navigator.ButtonCount(), 11);
    struct Expected {
        int index;
        const char* caption;
        const char* hint;
        int tag;
    };
    const Expected expected[] = {
        {0, "Novo", "Inclui Novo Registro ", 1},       {1, "Editar", "Edita Registro Corrente", 2},
        {2, "Deletar", "Apagar Registro Corrente", 3}, {4, "Gravar", "Grava Registro Corrente", 4},
        {5, "Cancelar", "Cancela situação corrente do registro", 5},
        {7, "Primeiro", "Primeiro registro", 0},       {8, "Anterior", "Registro Anterior", 0},
        {9, "Proximo", "Próximo registro", 0},         {10, "Ultimo", "Último registro", 0},
    };
    for (const Expected& e : expected) {
        QAction* button = navigator.Buttons(e.index);
        EXPECT_EQ(button->text(), QString::fromUtf8(e.caption)) << e.index;
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(e.hint)) << e.index;
        EXPECT_EQ(button->data().toInt(), e.tag) << e.index;
    }
    EXPECT_TRUE(navigator.Buttons(nbDivider1)->isSeparator());
    EXPECT_TRUE(navigator.Buttons(nbDivider2)->isSeparator());

    // An added action goes after the fixed ones, at index 11, and the fixed indexes keep their
    // places, so code addressing nbCancelar and the rest is not shifted by extras.
    auto* extra = new QAction(QStringLiteral("Log"), &navigator);
    navigator.AddButton(extra);
    EXPECT_EQ(navigator.Buttons(11), extra);
    EXPECT_EQ(navigator.Buttons(nbCancelar)->text(), QStringLiteral("Cancelar"));
}

TEST(Navigator, ShowNavigatorShowsAndHidesTheMovementButtons)
{
    TKxToolNavigator navigator;
    // Movement buttons start hidden. SetShowNavigator shows or hides the second divider and the
    // four movement buttons (nbDivider2 to nbUltimo) together and leaves the editing buttons
    // visible.
    EXPECT_FALSE(navigator.Buttons(nbPrimeiro)->isVisible());
    navigator.SetShowNavigator(true);
    for (int i = nbDivider2; i <= nbUltimo; ++i)
        EXPECT_TRUE(navigator.Buttons(i)->isVisible()) << i;
    navigator.SetShowNavigator(false);
    for (int i = nbDivider2; i <= nbUltimo; ++i)
        EXPECT_FALSE(navigator.Buttons(i)->isVisible()) << i;
    EXPECT_TRUE(navigator.Buttons(nbNovo)->isVisible());
}

// --- the enabling matrix: rights x state x position

enum class State { Unbound, Closed, Browse, Edit, Insert };

// One row of the matrix: rights string, state to put the set in, row count, row to stand on (0
// leaves the cursor where MakeData put it) and the nine-character result of Enabled().
struct MatrixCase {
    const char* name;
    const char* rights;
    State state;
    int rows;
    int recNo;
    const char* expected;  // Novo Editar Deletar Gravar Cancelar Primeiro Anterior Proximo Ultimo
};

class EnablingMatrix : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(EnablingMatrix, ButtonsFollowRightsStateAndPosition)
{
    const MatrixCase c = GetParam();
    TKxToolNavigator navigator;
    // Movement buttons are shown first, because hidden ones stay disabled and would hide the
    // position part of the matrix.
    navigator.SetShowNavigator(true);
    auto data = MakeData(c.rows);
    // Position and rights are set before binding, while the Closed, Edit and Insert states are
    // entered after it, so the navigator has to follow those changes as they happen.
    if (c.recNo > 0)
        data->SetRecNo(c.recNo);
    navigator.SetDireitos(QString::fromLatin1(c.rights));
    if (c.state != State::Unbound)
        navigator.SetKxDataSet(data.get());
    switch (c.state) {
    case State::Closed: data->Close(); break;
    case State::Edit: data->Edit(); break;
    case State::Insert: data->Insert(); break;
    default: break;
    }
    EXPECT_EQ(Enabled(navigator), QString::fromLatin1(c.expected));
    navigator.SetKxDataSet(nullptr);
}

// Worked readings: three rows on row 1 turns off Primeiro and Anterior, and on row 3 Proximo and
// Ultimo; one row turns off all four. Only a '1' grants a right: "2x11" grants position 2 only,
// Deletar, like "00110", and "1" grants Novo alone. An empty set leaves only Novo, and only with
// its right. While editing or inserting, Gravar and Cancelar are on whatever the rights and the
// rest is off. A closed or unbound set disables all nine.
INSTANTIATE_TEST_SUITE_P(
    Navigator, EnablingMatrix,
    ::testing::Values(MatrixCase{"AllRightsFirst", "1111", State::Browse, 3, 1, "111000011"},
                      MatrixCase{"AllRightsMiddle", "1111", State::Browse, 3, 2, "111001111"},
                      MatrixCase{"AllRightsLast", "1111", State::Browse, 3, 3, "111001100"},
                      MatrixCase{"OneRow", "1111", State::Browse, 1, 1, "111000000"},
                      MatrixCase{"NoRightsOnlyMovement", "0000", State::Browse, 3, 2, "000001111"},
                      MatrixCase{"DeleteOnly", "00110", State::Browse, 3, 2, "001001111"},
                      MatrixCase{"InsertOnly", "1000", State::Browse, 3, 2, "100001111"},
                      MatrixCase{"ShortRights", "1", State::Browse, 3, 2, "100001111"},
                      MatrixCase{"RightsNotOne", "2x11", State::Browse, 3, 2, "001001111"},
                      MatrixCase{"EmptyWithRights", "1111", State::Browse, 0, 0, "100000000"},
                      MatrixCase{"EmptyWithoutRights", "0000", State::Browse, 0, 0, "000000000"},
                      MatrixCase{"Editing", "1111", State::Edit, 3, 2, "000110000"},
                      MatrixCase{"InsertingWithoutRights", "0000", State::Insert, 3, 2, "000110000"},
                      MatrixCase{"Closed", "1111", State::Closed, 3, 1, "000000000"},
                      MatrixCase{"Unbound", "1111", State::Unbound, 3, 1, "000000000"}),
    [](const ::testing::TestParamInfo<MatrixCase>& info) { return std::string(info.param.name); });

// The navigator follows Last, Edit and Cancel on the set without any call on itself, and
// SetDireitos takes effect at once: on the last row with no rights only Primeiro and Anterior stay
// on.
TEST(Navigator, ButtonsFollowTheDataSetAsItMoves)
{
    TKxToolNavigator navigator;
    auto data = MakeData(3);
    navigator.SetKxDataSet(data.get());
    // Hidden movement buttons cannot be used.
    EXPECT_EQ(Enabled(navigator), QStringLiteral("111000000"));
    navigator.SetShowNavigator(true);
    EXPECT_EQ(Enabled(navigator), QStringLiteral("111000011"));
    data->Last();
    EXPECT_EQ(Enabled(navigator), QStringLiteral("111001100"));
    data->Edit();
    EXPECT_EQ(Enabled(navigator), QStringLiteral("000110000"));
    data->Cancel();
    navigator.SetDireitos(QStringLiteral("0000"));
    EXPECT_EQ(Enabled(navigator), QStringLiteral("000001100"));
    navigator.SetKxDataSet(nullptr);
}

TEST(Navigator, ADestroyedDataSetLeavesEverythingDisabled)
{
    TKxToolNavigator navigator;
    auto data = MakeData(2);
    navigator.SetKxDataSet(data.get());
    // Resetting the unique_ptr destroys the set while it is still bound. The navigator drops its
    // pointer, so KxDataSet() reads null and every button is off.
    data.reset();
    EXPECT_EQ(navigator.KxDataSet(), nullptr);
    EXPECT_EQ(Enabled(navigator), QStringLiteral("000000000"));
}

// A detail's navigator: only while the master is edited may details change.
TEST(Navigator, MasterRuleOverridesTheScreensRights)
{
    auto master = MakeData(1, QStringLiteral("QMESTRE"));
    auto detail = MakeData(2, QStringLiteral("QITENS"));
    TKxToolNavigator navigator;
    navigator.SetKxDataSet(detail.get());
    navigator.SetDataSetDBMestre(master.get());
    // Once a master is bound, Direitos() reads "0000" while the master browses, even after
    // SetDireitos grants all four. Edit on the master brings the granted rights back and Cancel
    // takes them away again, with the first three buttons following.
    EXPECT_EQ(navigator.Direitos(), QStringLiteral("0000"));
    navigator.SetDireitos(QStringLiteral("1111"));
    EXPECT_EQ(Enabled(navigator).left(3), QStringLiteral("000"));

    master->Edit();
    EXPECT_EQ(navigator.Direitos(), QStringLiteral("1111"));
    EXPECT_EQ(Enabled(navigator).left(3), QStringLiteral("111"));
    master->Cancel();
    EXPECT_EQ(navigator.Direitos(), QStringLiteral("0000"));
    EXPECT_EQ(Enabled(navigator).left(3), QStringLiteral("000"));

    // Unbound, the master no longer counts.
    navigator.SetDataSetDBMestre(nullptr);
    navigator.SetDireitos(QStringLiteral("1111"));
    EXPECT_EQ(Enabled(navigator).left(3), QStringLiteral("111"));
    navigator.SetKxDataSet(nullptr);
}

TEST(Navigator, DoubleBindingsAreReportedAndStillBound)
{
    // The scripted sink collects the messages instead of showing them. Using the same set as data
    // set and master, then also binding a DataSet, each produce one message, in that order.
    // Neither binding is refused, as the getters show.
    TKxScriptedMessageSink sink;
    auto data = MakeData(1);
    auto other = MakeData(1);
    TKxToolNavigator navigator;
    navigator.SetKxDataSet(data.get());
    navigator.SetDataSetDBMestre(data.get());
    navigator.SetDataSet(other.get());
    EXPECT_EQ(sink.Texts(), (QStringList{QStringLiteral("DataSetDbMestre não pode ser o mesmo  de KxDataSet!"),
                                         QStringLiteral("Não é permitido a utilização de KxDataSet e DataSouce ao mesmo tempo!")}));
    EXPECT_EQ(navigator.DataSetDBMestre(), data.get());
    EXPECT_EQ(navigator.DataSet(), other.get());
    navigator.SetDataSetDBMestre(nullptr);
    navigator.SetDataSet(nullptr);
    navigator.SetKxDataSet(nullptr);
}

// --- clicks and events

class Clicks : public ::testing::Test {
protected:
    // Each test starts on row 1 of three. OnAfterManagerRec appends the operation code and keeps
    // the last error flag. OnAfterNavigator counts record-change notifications and checks that the
    // sender arrives as 0.
    void SetUp() override
    {
        m_data = MakeData(3);
        m_navigator.SetKxDataSet(m_data.get());
        m_navigator.OnAfterManagerRec = [this](int code, bool error) {
            m_after.append(code);
            m_afterError = error;
        };
        m_navigator.OnAfterNavigator = [this](int sender) {
            EXPECT_EQ(sender, 0);
            ++m_moves;
        };
    }
    void TearDown() override
    {
        // SetIgnorarSaida and KxSetSaidaAbortada set process-wide flags. Clearing them keeps a
        // test that leaves one set, such as AnAbortedExitStopsTheClick, from stopping clicks in
        // the tests that follow.
        m_navigator.SetKxDataSet(nullptr);
        SetIgnorarSaida(false);
        KxSetSaidaAbortada(false);
    }
    QString Nome() const { return m_data->FieldByName(QStringLiteral("NOME"))->AsString(); }

    std::unique_ptr<TKxDataSet> m_data;
    TKxToolNavigator m_navigator;
    QVector<int> m_after;
    // Starts true, so EXPECT_FALSE(m_afterError) shows that a callback ran and reported success.
    bool m_afterError = true;
    int m_moves = 0;
};

TEST_F(Clicks, OperationsRunAndTellTheScreenAfterwards)
{
    // The sink answers Yes to any question, and exactly one question is asked across the five
    // clicks. m_after gets the tags of Editar, Gravar, Novo, Cancelar and Deletar in click order,
    // and UltimaOperacao keeps the last one, 3.
    TKxScriptedMessageSink sink{IDYES};
    m_navigator.ButtonClick(nbEditar);
    EXPECT_EQ(m_data->State(), dsEdit);
    m_data->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("NOVO"));
    m_navigator.ButtonClick(nbGravar);
    EXPECT_EQ(m_data->State(), dsBrowse);
    EXPECT_EQ(Nome(), QStringLiteral("NOVO"));
    m_navigator.ButtonClick(nbNovo);
    EXPECT_EQ(m_data->State(), dsInsert);
    m_navigator.ButtonClick(nbCancelar);
    EXPECT_EQ(m_data->State(), dsBrowse);
    m_navigator.ButtonClick(nbDeletar);
    EXPECT_EQ(m_data->RecordCount(), 2);
    EXPECT_EQ(m_after, (QVector<int>{2, 4, 1, 5, 3}));
    EXPECT_FALSE(m_afterError);
    EXPECT_EQ(m_navigator.UltimaOperacao(), 3);
    EXPECT_EQ(sink.Count(), 1);
}

TEST_F(Clicks, DisabledButtonsDoNothing)
{
    // With no rights Editar is disabled, and in browse Gravar is too. ButtonClick on a disabled
    // button is ignored, so the state does not change and no callback runs.
    m_navigator.SetDireitos(QStringLiteral("0000"));
    m_navigator.ButtonClick(nbEditar);
    m_navigator.ButtonClick(nbGravar);
    EXPECT_EQ(m_data->State(), dsBrowse);
    EXPECT_TRUE(m_after.isEmpty());
}

TEST_F(Clicks, MovementButtonsMoveAndTellTheScreen)
{
    // The movement buttons must be shown, or they are disabled and these clicks would be ignored.
    // m_moves is checked with GE because a single move may notify more than once.
    m_navigator.SetShowNavigator(true);
    m_navigator.ButtonClick(nbUltimo);
    EXPECT_EQ(m_data->RecNo(), 3);
    m_navigator.ButtonClick(nbAnterior);
    EXPECT_EQ(m_data->RecNo(), 2);
    m_navigator.ButtonClick(nbPrimeiro);
    EXPECT_EQ(m_data->RecNo(), 1);
    m_navigator.ButtonClick(nbProximo);
    EXPECT_EQ(m_data->RecNo(), 2);
    EXPECT_GE(m_moves, 4);
    EXPECT_TRUE(m_after.isEmpty());  // movement is no managed operation
}

TEST_F(Clicks, AfterNavigatorFiresForRecordChangesNotFieldEdits)
{
    // Next and an insert through Novo each change the current record and notify. An assignment to
    // a field of the new row does not.
    m_data->Next();
    EXPECT_GE(m_moves, 1);
    m_navigator.ButtonClick(nbNovo);
    EXPECT_GE(m_moves, 2);
    m_moves = 0;
    m_data->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("X"));
    EXPECT_EQ(m_moves, 0);
}

TEST_F(Clicks, StateChangesAreTold)
{
    QVector<TDataSetState> states;
    // OnStateChange passes the navigator itself and fires after the change, so the state read
    // inside is already the new one: dsEdit, then dsBrowse.
    m_navigator.OnStateChange = [&](TKxToolNavigator* sender) {
        EXPECT_EQ(sender, &m_navigator);
        states.append(m_data->State());
    };
    m_data->Edit();
    m_data->Cancel();
    EXPECT_EQ(states, (QVector<TDataSetState>{dsEdit, dsBrowse}));
}

TEST_F(Clicks, TrapFalseStopsTheOperation)
{
    QVector<int> asked;
    // Setting the trap flag to false vetoes the operation. Novo and Deletar are asked about with
    // codes 1 and 3, but nothing is inserted or deleted and no after-callback runs.
    m_navigator.OnBeforeManagerRec = [&](int code, bool& trap) {
        asked.append(code);
        trap = false;
    };
    m_navigator.ButtonClick(nbNovo);
    m_navigator.ButtonClick(nbDeletar);
    EXPECT_EQ(asked, (QVector<int>{1, 3}));
    EXPECT_EQ(m_data->State(), dsBrowse);
    EXPECT_EQ(m_data->RecordCount(), 3);
    EXPECT_TRUE(m_after.isEmpty());
}

// Cancel answered No changes nothing, fires nothing, and leaves no flag behind.
TEST_F(Clicks, CancelAnsweredNoLeavesNoExitFlagSet)
{
    m_data->Edit();
    m_data->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("MUDADO"));
    TKxScriptedMessageSink sink{IDNO};
    m_navigator.ButtonClick(nbCancelar);
    // The question goes through the sink with its Yes/No question-icon flags. Interrompido() is
    // how the caller learns that the click stopped.
    EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("Cancelar as alterações efetuadas?")});
    EXPECT_EQ(sink.Last().Flags, MB_ICONQUESTION + MB_YESNO);
    EXPECT_EQ(m_data->State(), dsEdit);
    EXPECT_EQ(Nome(), QStringLiteral("MUDADO"));
    EXPECT_TRUE(m_navigator.Interrompido());
    EXPECT_TRUE(m_after.isEmpty());
    EXPECT_FALSE(GetIgnorarSaida());
}

TEST_F(Clicks, AnAbortedExitStopsTheClick)
{
    // The process-wide aborted-exit flag stops the click before the operation runs. Interrompido()
    // is set, nothing is inserted and nothing is reported. TearDown clears the flag.
    KxSetSaidaAbortada(true);
    m_navigator.ButtonClick(nbNovo);
    EXPECT_TRUE(m_navigator.Interrompido());
    EXPECT_EQ(m_data->State(), dsBrowse);
    EXPECT_TRUE(m_after.isEmpty());
}

TEST_F(Clicks, AToolbarClickShowsTheFailureInsteadOfThrowing)
{
    // trigger() goes through the action, where the error thrown by BeforeDelete is caught and its
    // text shown through the sink. A direct ButtonClick lets the same error out, as the next test
    // shows.
    m_data->BeforeDelete = [](TKxClientDataSet*) { throw EKxError(QStringLiteral("-Registro protegido.")); };
    TKxScriptedMessageSink sink;
    m_navigator.Buttons(nbDeletar)->trigger();
    EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("-Registro protegido.")});
    EXPECT_EQ(m_data->RecordCount(), 3);
    EXPECT_TRUE(m_after.isEmpty());
}

// A failed delete in memory (a refusal before anything was written) leaves
// the rows on the screen as they were.
TEST_F(Clicks, AFailedDeleteLeavesTheRowsInPlace)
{
    // Stands on the middle row and merges the change log first, so the three rows are the
    // committed state the failed delete must restore: count, position and control updating must
    // all be as before.
    m_data->SetRecNo(2);
    m_data->MergeChangeLog();
    m_data->BeforeDelete = [](TKxClientDataSet*) { throw EKxError(QStringLiteral("-Registro protegido.")); };
    try {
        // ButtonClick passes the error from BeforeDelete to its caller.
        m_navigator.ButtonClick(nbDeletar);
        FAIL() << "the delete should fail";
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("-Registro protegido."));
    }
    EXPECT_EQ(m_data->RecordCount(), 3);
    EXPECT_EQ(m_data->RecNo(), 2);
    EXPECT_FALSE(m_data->ControlsDisabled());
}

struct TranslateCase {
    const char* name;
    const char* message;
    const char* expected;
};

class TranslateDelete : public ::testing::TestWithParam<TranslateCase> {};

TEST_P(TranslateDelete, RefusalsReadAsInUse)
{
    const TranslateCase c = GetParam();
    EXPECT_EQ(KxTranslateDeleteError(QString::fromUtf8(c.message)), QString::fromUtf8(c.expected));
}

// In these cases, messages about a REFERENCE or FOREIGN KEY constraint, or containing "violada",
// become the in-use refusal. The SQL Server form also gets, in parentheses, the text from after
// `table "` up to the space before the quoted column name. Without that part a trailing space
// remains. "delete" alone and other errors pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Navigator, TranslateDelete,
    ::testing::Values(
        TranslateCase{"SqlServerNamesTheTable", "The DELETE statement conflicted with the REFERENCE constraint \"FK_X\". The conflict occurred in "
                      "database \"ERP\", table \"dbo.ITEM\", column 'FK_PEDIDO'.",
                      "Exclusão não permitida! A informação já está sendo utilizada! (dbo.ITEM\", column)"},
        TranslateCase{"FirebirdHasNoTablePart", "violation of FOREIGN KEY constraint \"FK_ITEM\" on table \"ITEM\"",
                      "Exclusão não permitida! A informação já está sendo utilizada! "},
        TranslateCase{"Violada", "ORA-02292: restrição de integridade violada", "Exclusão não permitida! A informação já está sendo utilizada! "},
        TranslateCase{"OtherErrorsUnchanged", "falha de rede", "falha de rede"},
        TranslateCase{"DeleteWithoutReference", "delete only", "delete only"}),
    [](const ::testing::TestParamInfo<TranslateCase>& info) { return std::string(info.param.name); });

// --- the exit protocol with a real captioned control

class ExitProtocol : public Clicks {
protected:
    void SetUp() override
    {
        Clicks::SetUp();
        // The navigator joins a real window beside two exit-checked edits. The window must be
        // active so that setFocus produces the focus events that run OnExit. m_edit's OnExit
        // counts each check and throws EKxAbort to refuse leaving whenever m_refuse is set. Each
        // test starts editing, with focus on m_edit.
        auto* layout = new QVBoxLayout(&m_window);
        m_edit = new TestEdit(&m_window);
        m_other = new TestEdit(&m_window);
        layout->addWidget(m_edit);
        layout->addWidget(m_other);
        m_navigator.setParent(&m_window);
        layout->addWidget(&m_navigator);
        m_edit->OnExit = [this](QWidget*) {
            ++m_exits;
            if (m_refuse)
                throw EKxAbort();
        };
        m_window.show();
        m_window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
        m_data->Edit();
        m_edit->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), m_edit);
    }
    void TearDown() override
    {
        Clicks::TearDown();
        // m_navigator is a member of the Clicks base, not a heap object. Detaching it keeps
        // m_window, destroyed first as a member of this derived class, from deleting it along with
        // its children.
        m_navigator.setParent(nullptr);
    }

    // A plain line edit running the captioned controls' exit protocol.
    class TestEdit : public QLineEdit, public TKxExitControl {
    public:
        // Passes itself to TKxExitControl. The focus overrides run the line edit's own handling
        // first, then hand the event to ExitFocusIn/ExitFocusOut, so leaving the edit runs OnExit.
        explicit TestEdit(QWidget* parent) : QLineEdit(parent), TKxExitControl(this) {}

    protected:
        void focusInEvent(QFocusEvent* event) override
        {
            QLineEdit::focusInEvent(event);
            ExitFocusIn(event);
        }
        void focusOutEvent(QFocusEvent* event) override
        {
            QLineEdit::focusOutEvent(event);
            ExitFocusOut(event);
        }
    };

    QWidget m_window;
    TestEdit* m_edit = nullptr;
    TestEdit* m_other = nullptr;
    int m_exits = 0;
    bool m_refuse = false;
};

// A confirmed cancel throws the edit away: the control is left without its
// exit check, so a value the check would refuse never holds the cancel up.
TEST_F(ExitProtocol, CancelYesLeavesWithoutTheExitCheck)
{
    // Runs with a passing check and with a refusing one. A confirmed Cancel calls
    // OnBeforeManagerRec once, returns to browse, reports code 5, never calls OnExit and leaves
    // both exit flags clear. Edit and focus are set up again on each pass because the previous
    // pass cancelled.
    for (const bool recusa : {false, true}) {
        SCOPED_TRACE(recusa ? "check would refuse" : "check would pass");
        m_after.clear();
        m_exits = 0;
        m_data->Edit();
        m_edit->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), m_edit);
        int before = 0;
        m_navigator.OnBeforeManagerRec = [&](int, bool&) { ++before; };
        m_refuse = recusa;
        TKxScriptedMessageSink sink{IDYES};
        m_navigator.ButtonClick(nbCancelar);
        EXPECT_EQ(m_exits, 0);
        EXPECT_FALSE(m_navigator.Interrompido());
        EXPECT_EQ(before, 1);
        EXPECT_EQ(m_data->State(), dsBrowse);
        EXPECT_EQ(m_after, QVector<int>{5});
        EXPECT_FALSE(GetIgnorarSaida());
        EXPECT_FALSE(GetSaidaAbortada());
    }
}

// A click on the Cancel button reaches it even when the focused control would
// refuse to be left; a click on another button waits for the control.
TEST_F(ExitProtocol, ClickOnCancelIsNotHeldByTheFocusedControl)
{
    // Every exit check refuses. Clicks go through the mouse on the button's widget, so focus
    // really moves. Gravar waits on the check, which refuses: one exit, still editing. Cancel is
    // reached without the check: no exit, back to browse. Gravar comes first so its pass leaves
    // the set in edit, and edit is re-entered only after a browse.
    m_navigator.OnBeforeManagerRec = [](int, bool&) {};
    m_refuse = true;
    struct Caso {
        int botao;
        int saidas;
        TDataSetState estado;
    } const casos[] = {{nbGravar, 1, dsEdit}, {nbCancelar, 0, dsBrowse}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.botao);
        m_exits = 0;
        if (m_data->State() == dsBrowse)
            m_data->Edit();
        m_edit->setFocus();
        QApplication::processEvents();
        // widgetForAction gives the tool button showing the action. Its centre is mapped into
        // window coordinates, which is what mouseClick on the window handle expects.
        QWidget* botao = m_navigator.widgetForAction(m_navigator.Buttons(caso.botao));
        ASSERT_NE(botao, nullptr);
        TKxScriptedMessageSink sink{IDYES};
        QTest::mouseClick(m_window.windowHandle(), Qt::LeftButton, {}, botao->mapTo(&m_window, botao->rect().center()));
        QApplication::processEvents();
        EXPECT_EQ(m_exits, caso.saidas);
        EXPECT_EQ(m_data->State(), caso.estado);
    }
}

// The title bar of the MDI window holding the control (where its Close button
// is) takes no focus from the control: pressing it runs no exit check.
TEST(ExitProtocolMdi, PressOnTheTitleBarOfItsWindowRunsNoCheck)
{
    QMdiArea area;
    area.resize(600, 400);
    auto* tela = new QWidget;
    auto* layout = new QVBoxLayout(tela);
    // Uses TKxEdit inside a QMdiSubWindow, and its OnExit counts and always refuses.
    auto* edit = new TKxEdit(tela);
    auto* outro = new TKxEdit(tela);
    layout->addWidget(edit);
    layout->addWidget(outro);
    int saidas = 0;
    edit->OnExit = [&](QWidget*) {
        ++saidas;
        throw EKxAbort();
    };
    QMdiSubWindow* janela = area.addSubWindow(tela);
    janela->setGeometry(10, 10, 300, 200);
    area.show();
    area.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    edit->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(edit->hasFocus());
    // The point is half the subwindow's width across and half of the content widget's top offset
    // down: with width 300, x is 150, and y falls in the band above the content, where the title
    // bar sits.
    const QPoint titulo = janela->mapTo(&area, QPoint(janela->width() / 2, tela->geometry().top() / 2));
    QTest::mouseClick(area.windowHandle(), Qt::LeftButton, {}, titulo);
    QApplication::processEvents();
    EXPECT_EQ(saidas, 0);
    EXPECT_TRUE(edit->hasFocus());
    // A press on the other control still asks the first one.
    QTest::mouseClick(area.windowHandle(), Qt::LeftButton, {}, outro->mapTo(&area, outro->rect().center()));
    QApplication::processEvents();
    // The refused check keeps focus on the first edit even though the press landed on the other
    // one.
    EXPECT_EQ(saidas, 1);
    EXPECT_TRUE(edit->hasFocus());
}

TEST_F(ExitProtocol, CancelNoWithAHandlerLeavesTheControlWithoutItsCheck)
{
    // With a handler set and a refusing check, answering No still moves focus off m_edit without
    // calling OnExit. Had the check run, it would have refused and kept the focus. The edit state
    // stays, nothing is reported and both flags are clear.
    m_navigator.OnBeforeManagerRec = [](int, bool&) {};
    m_refuse = true;
    TKxScriptedMessageSink sink{IDNO};
    m_navigator.ButtonClick(nbCancelar);
    EXPECT_EQ(m_exits, 0);
    EXPECT_NE(QApplication::focusWidget(), m_edit);
    EXPECT_EQ(m_data->State(), dsEdit);
    EXPECT_FALSE(GetIgnorarSaida());
    EXPECT_FALSE(GetSaidaAbortada());
    EXPECT_TRUE(m_after.isEmpty());
}

// Without a handler the focus stays; the next exit must still be checked.
TEST_F(ExitProtocol, CancelNoWithoutAHandlerDoesNotSkipTheNextExit)
{
    // No handler, and m_refuse is false. After No, focus is still on m_edit and the ignore flag is
    // clear, so moving to m_other runs the check exactly once.
    TKxScriptedMessageSink sink{IDNO};
    m_navigator.ButtonClick(nbCancelar);
    EXPECT_EQ(QApplication::focusWidget(), m_edit);
    EXPECT_FALSE(GetIgnorarSaida());
    m_other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(m_exits, 1);
}

} // namespace
