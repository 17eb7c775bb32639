/*
 * Tests TKxLocateCode in virtual mode, where the edit shows and accepts the text code column
 * CODIGO while the bound record keeps storing the table's key, and the plain lookup's drop-down
 * quick search popup TmanLocateSearch. Once the cache is opened in virtual mode, DataField reports
 * the virtual column, the original field and dataset are kept aside, and the edit follows moves
 * and key changes of the watched dataset. Typing is simulated with real focus changes on a shown
 * window, so the tests that type call Show first. The search form is replaced through
 * LookupFormHook, while the popup tests use the real popup and call its grid and focus handlers
 * directly.
 */
#include "kxlocatecode.h"

#include "findcode.h"
#include "kxboundedit.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxmessages.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "manlocatesearch.h"
#include "testdatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Turns QString into std::string so EXPECT_EQ compares, and prints on failure, plain text.
std::string Std(const QString& s) { return s.toStdString(); }

// A client table with its own text code, a record keyed by the client's key,
// and a lookup that shows (and lets the user type) the code while the record
// keeps storing the key.
class LocateCodeVirtual : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Codes C001, C002 and C003 belong to keys 10, 20 and 30; row 30 is the inactive one.
        m_db.Execute({
            QStringLiteral("CREATE TABLE TST_CLIENTE (PK_CLIENTE INTEGER NOT NULL PRIMARY KEY, "
                           "CODIGO VARCHAR(10), NOME VARCHAR(60), ATIVO CHAR(1))"),
            QStringLiteral("INSERT INTO TST_CLIENTE VALUES (10, 'C001', 'ACME LTDA', 'S')"),
            QStringLiteral("INSERT INTO TST_CLIENTE VALUES (20, 'C002', 'BETA COMERCIO', 'S')"),
            QStringLiteral("INSERT INTO TST_CLIENTE VALUES (30, 'C003', 'BETA SERVICOS', 'N')"),
        });
        TKxFieldDef key;
        key.Name = QStringLiteral("FK_CLIENTE");
        key.DataType = ftInteger;
        // A second column, so a test can show that changing something other than the key leaves
        // the code alone.
        TKxFieldDef other;
        other.Name = QStringLiteral("OBS");
        other.DataType = ftString;
        other.Size = 20;
        m_record.FieldDefs() = {key, other};
        m_record.CreateDataSet();
        // Two rows with keys 10 and 20; merging the change log and First leave the dataset in
        // browse on key 10.
        m_record.Append();
        m_record.FieldByName(QStringLiteral("FK_CLIENTE"))->SetValue(10);
        m_record.Post();
        m_record.Append();
        m_record.FieldByName(QStringLiteral("FK_CLIENTE"))->SetValue(20);
        m_record.Post();
        m_record.MergeChangeLog();
        m_record.First();
        m_source.SetDataSet(&m_record);

        // A second focus target: moving the focus there makes the lookup run its exit check.
        m_other = new QLineEdit(&m_form);
        m_other->move(0, 40);
        m_edit = new TKxLocateCode(&m_form);
        m_edit->setObjectName(QStringLiteral("edCliente"));
        m_edit->LocateTable = QStringLiteral("TST_CLIENTE");
        m_edit->SetLocateSearchFields(QStringLiteral("NOME"));
        // A virtual field requires an explicit key field; PK_CLIENTE is what gets written into
        // FK_CLIENTE.
        m_edit->SetLocateKeyField(QStringLiteral("PK_CLIENTE"));
        m_edit->LocateVirtualField = QStringLiteral("CODIGO");
        m_edit->SetDataSource(&m_source);
        m_edit->SetDataField(QStringLiteral("FK_CLIENTE"));

        m_previousHook = TFindCode::LookupFormHook();
        // Records each search-form request; a null m_formAnswer acts as a cancel, any other value
        // as the chosen code.
        TFindCode::LookupFormHook() = [this](const TKxLookupRequest& request, QVariant& result) {
            m_requests.push_back(request);
            if (m_formAnswer.isNull())
                return false;
            result = m_formAnswer;
            return true;
        };
    }
    void TearDown() override { TFindCode::LookupFormHook() = m_previousHook; }

    QVariant Key() const { return m_record.FieldByName(QStringLiteral("FK_CLIENTE"))->Value(); }

    // Focus only moves inside an active window, so typing tests must show the form first.
    void Show()
    {
        m_form.show();
        QApplication::setActiveWindow(&m_form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_form));
    }

    // The user types a code in the edit and leaves it; false when the edit keeps the focus.
    bool Type(const QString& text)
    {
        m_edit->setFocus();
        QApplication::processEvents();
        // Selecting all and deleting clears the previous code; an empty text is left as is to test
        // the emptied edit.
        m_edit->selectAll();
        QTest::keyClick(m_edit, Qt::Key_Delete);
        if (!text.isEmpty())
            QTest::keyClicks(m_edit, text);
        // Leaving the edit runs its exit check; a refused code keeps the focus, so the return
        // value tells whether the exit was accepted.
        m_other->setFocus();
        QApplication::processEvents();
        return !m_edit->hasFocus();
    }

    TKxTestDatabase m_db;
    QWidget m_form;
    TKxClientDataSet m_record;
    TKxDataSource m_source;
    QLineEdit* m_other = nullptr;
    TKxLocateCode* m_edit = nullptr;
    std::vector<TKxLookupRequest> m_requests;
    QVariant m_formAnswer;
    TFindCode::TLookupFormHook m_previousHook;
};

TEST_F(LocateCodeVirtual, EditShowsTheVirtualColumnOfTheRecordsKey)
{
    // Opening the cache switches the edit to the virtual column; the virtual dataset has one field
    // and key 10 shows as C001.
    m_edit->AbreCache();
    EXPECT_EQ(Std(m_edit->DataField()), "CODIGO");
    EXPECT_EQ(Std(m_edit->CampoOriginal()), "FK_CLIENTE");
    EXPECT_EQ(m_edit->DataSetOriginal(), &m_record);
    EXPECT_EQ(m_edit->DataSetVirtual()->FieldCount(), 1);
    EXPECT_EQ(Std(m_edit->text()), "C001");
    EXPECT_EQ(Std(m_edit->SubEdit()->text()), "ACME LTDA");

    // Moving the original record and changing its key refresh the code.
    m_record.Next();
    EXPECT_EQ(Std(m_edit->text()), "C002");
    EXPECT_EQ(Std(m_edit->SubEdit()->text()), "BETA COMERCIO");
    m_record.Edit();
    // The code follows the key at once, with the record still in edit and not posted.
    m_record.FieldByName(QStringLiteral("FK_CLIENTE"))->SetValue(30);
    EXPECT_EQ(Std(m_edit->text()), "C003");
    m_record.FieldByName(QStringLiteral("FK_CLIENTE"))->Clear();
    EXPECT_EQ(Std(m_edit->text()), "");
    EXPECT_EQ(Std(m_edit->SubEdit()->text()), "");
    // A change of another column leaves the code alone.
    m_record.FieldByName(QStringLiteral("FK_CLIENTE"))->SetValue(10);
    m_record.FieldByName(QStringLiteral("OBS"))->SetValue(QStringLiteral("x"));
    EXPECT_EQ(Std(m_edit->text()), "C001");
}

TEST_F(LocateCodeVirtual, TypedCodeWritesTheKeyIntoTheOriginalColumn)
{
    Show();
    m_edit->AbreCache();
    // Typing C002 puts the record in edit and writes its key, 20, into FK_CLIENTE.
    ASSERT_TRUE(Type(QStringLiteral("C002")));
    EXPECT_EQ(m_record.State(), dsEdit);
    EXPECT_EQ(Key().toInt(), 20);
    EXPECT_EQ(Std(m_edit->SubEdit()->text()), "BETA COMERCIO");

    // A code that does not exist clears the key and keeps the focus.
    TKxScriptedMessageSink messages;
    EXPECT_FALSE(Type(QStringLiteral("X99")));
    EXPECT_TRUE(Key().isNull());
    EXPECT_EQ(Std(m_edit->SubEdit()->text()), "INFORMAÇÃO NÃO LOCALIZADA");

    // Emptied: no key either.
    m_record.FieldByName(QStringLiteral("FK_CLIENTE"))->SetValue(10);
    EXPECT_EQ(Std(m_edit->text()), "C001");
    // Emptying the edit clears the key instead of keeping the last one.
    Type(QString());
    EXPECT_TRUE(Key().isNull());
}

TEST_F(LocateCodeVirtual, LeavingWithoutChangeDoesNotEditTheRecord)
{
    Show();
    m_edit->AbreCache();
    // Entering and leaving without typing accepts the exit, stores nothing and leaves the record
    // in browse.
    m_edit->setFocus();
    EXPECT_TRUE(m_edit->KxCheckExit());
    EXPECT_EQ(m_record.State(), dsBrowse);
    EXPECT_EQ(Key().toInt(), 10);
}

TEST_F(LocateCodeVirtual, DescriptionSearchAndCaptureHandBackTheKey)
{
    m_edit->AbreCache();
    m_record.Edit();
    // Exact description: the code is shown and the key stored.
    m_edit->SubEdit()->setText(QStringLiteral("beta servicos"));
    m_edit->BuscaDescricao(false);
    EXPECT_EQ(Std(m_edit->text()), "C003");
    EXPECT_EQ(Key().toInt(), 30);

    // The search form hands back the virtual column.
    m_formAnswer = QStringLiteral("C002");
    m_edit->ConsultaRapida();
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(Std(m_requests.front().Sql), "Select CODIGO as \"Codigo\",NOME from TST_CLIENTE");
    EXPECT_EQ(Key().toInt(), 20);

    // A register screen hands back the key itself.
    QAction action(QStringLiteral("Clientes"));
    // A register screen hands back the key itself, not the code; the static value is reset right
    // after so it does not reach later lookups.
    QObject::connect(&action, &QAction::triggered, [] { TKxLocateCode::SetValorRetorno(10); });
    m_edit->SetLocateAction(&action);
    m_edit->ConsultaCadastro();
    TKxLocateCode::SetValorRetorno(QVariant());
    EXPECT_EQ(Std(m_edit->text()), "C001");
    EXPECT_EQ(Key().toInt(), 10);
}

TEST_F(LocateCodeVirtual, AnotherWatchedDataSet)
{
    // A second dataset with only the key column, holding key 30.
    TKxClientDataSet other;
    other.FieldDefs() = {m_record.FieldDefs().first()};
    other.CreateDataSet();
    other.Append();
    other.FieldByName(QStringLiteral("FK_CLIENTE"))->SetValue(30);
    other.Post();
    m_edit->AbreCache();
    // Once another dataset is watched, the code follows it and moving m_record no longer changes
    // it.
    m_edit->SetDataSetOriginal(&other);
    EXPECT_EQ(Std(m_edit->text()), "C003");
    m_record.Next();
    EXPECT_EQ(Std(m_edit->text()), "C003");
}

// The plain lookup of the other tests, with the drop-down button.
class LocateCodePopup : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            QStringLiteral("CREATE TABLE TST_CLIFOR (PK_CLIFOR INTEGER NOT NULL PRIMARY KEY, "
                           "NOME VARCHAR(60), ATIVO CHAR(1))"),
            QStringLiteral("INSERT INTO TST_CLIFOR VALUES (1, 'ACME LTDA', 'S')"),
            QStringLiteral("INSERT INTO TST_CLIFOR VALUES (2, 'BETA COMERCIO', 'S')"),
            QStringLiteral("INSERT INTO TST_CLIFOR VALUES (3, 'BETA SERVICOS', 'N')"),
        });
        TKxFieldDef key;
        key.Name = QStringLiteral("FK_CLIFOR");
        key.DataType = ftInteger;
        m_record.FieldDefs() = {key};
        m_record.CreateDataSet();
        m_record.Append();
        m_record.Post();
        m_record.MergeChangeLog();
        m_source.SetDataSet(&m_record);
        // Wide enough to fit the popup; m_other sits below it as a place for the focus to go.
        m_form.resize(500, 200);
        m_edit = new TKxLocateCode(&m_form);
        m_edit->setObjectName(QStringLiteral("edCliFor"));
        m_edit->LocateTable = QStringLiteral("TST_CLIFOR");
        m_edit->SetLocateSearchFields(QStringLiteral("NOME"));
        m_edit->SetDataSource(&m_source);
        m_edit->SetDataField(QStringLiteral("FK_CLIFOR"));
        // Shows the drop-down button that opens the quick search popup.
        m_edit->SetLocateShowButtonSearch(true);
        m_other = new QLineEdit(&m_form);
        m_other->move(0, 100);
    }
    void Show()
    {
        m_form.show();
        QApplication::setActiveWindow(&m_form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_form));
    }

    // The popup's result row whose first column reads the text.
    bool GoTo(TmanLocateSearch* popup, const QString& text)
    {
        // Leaves the popup's query on the matching row so that GridDblClick takes that row; column
        // 0 is NOME in the popup's statement.
        TKxDataSet* query = popup->Search()->Form()->Query;
        for (query->First(); !query->Eof(); query->Next())
            if (query->Fields(0)->AsString() == text)
                return true;
        return false;
    }

    TKxTestDatabase m_db;
    QWidget m_form;
    TKxClientDataSet m_record;
    TKxDataSource m_source;
    TKxLocateCode* m_edit = nullptr;
    QLineEdit* m_other = nullptr;
};

TEST_F(LocateCodePopup, StatementFollowsAliasAndCondition)
{
    // The default alias gives "PK_CLIFOR Codigo", an empty one "as Codigo"; the condition becomes
    // a WHERE clause. Spacing is compared exactly.
    EXPECT_EQ(Std(m_edit->PesquisaRapidaSql()), "SELECT NOME, PK_CLIFOR Codigo  FROM TST_CLIFOR ");
    m_edit->LocateKeyFieldAlias = QString();
    m_edit->SetLocateWhere(QStringLiteral("ATIVO = 'S'"));
    EXPECT_EQ(Std(m_edit->PesquisaRapidaSql()), "SELECT NOME, PK_CLIFOR as Codigo   FROM TST_CLIFOR WHERE ATIVO = 'S'");
}

TEST_F(LocateCodePopup, DoubleClickTakesTheKeyAndCloses)
{
    Show();
    int beforeSearch = 0;
    // Counts BeforeSearch calls, so the test can check it runs once per opening.
    m_edit->BeforeSearch = [&](QObject*) { ++beforeSearch; };
    m_edit->SetLocateWhere(QStringLiteral("ATIVO = 'S'"));
    m_edit->SubEdit()->setText(QStringLiteral("BETA"));
    ASSERT_TRUE(m_edit->ButtonSearch()->isVisible());
    m_edit->ButtonSearch()->click();
    QPointer<TmanLocateSearch> popup = m_edit->PesquisaRapida();
    ASSERT_TRUE(popup);
    EXPECT_EQ(beforeSearch, 1);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->height(), TmanLocateSearch::Altura);
    // The popup spans the code edit, the sub-edit and 12 pixels more, and opens right under the
    // edit in screen coordinates.
    EXPECT_EQ(popup->width(), m_edit->width() + m_edit->SubEdit()->width() + 12);
    EXPECT_EQ(popup->geometry().top(), m_edit->mapToGlobal(QPoint(0, 0)).y() + m_edit->height());

    // The typed text is the default search; the condition holds.
    TKxDataSet* query = popup->Search()->Form()->Query;
    ASSERT_TRUE(query->Active());
    // "BETA" with ATIVO = 'S' leaves only row 2.
    EXPECT_EQ(query->RecordCount(), 1);
    ASSERT_TRUE(GoTo(popup, QStringLiteral("BETA COMERCIO")));
    // Double click writes key 2 and its name, then schedules the popup's deletion; posted deletes
    // are flushed before checking the QPointer.
    popup->Search()->Form()->GridDblClick();
    EXPECT_EQ(m_record.FieldByName(QStringLiteral("FK_CLIFOR"))->AsInteger(), 2);
    EXPECT_EQ(Std(m_edit->SubEdit()->text()), "BETA COMERCIO");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popup.isNull());
}

TEST_F(LocateCodePopup, LosingTheFocusClosesIt)
{
    Show();
    // Opened with no text, the popup lists all three rows.
    TmanLocateSearch* opened = m_edit->AbrePesquisaRapida();
    QPointer<TmanLocateSearch> popup = opened;
    EXPECT_EQ(popup->Search()->Form()->Query->RecordCount(), 3);
    // Inside the popup the focus may move freely.
    popup->FocoMudou(popup->Search()->Form()->Grid);
    EXPECT_TRUE(popup->isVisible());
    // Focus going outside the popup closes and deletes it without choosing, so the key stays null.
    popup->FocoMudou(m_other);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popup.isNull());
    EXPECT_TRUE(m_record.FieldByName(QStringLiteral("FK_CLIFOR"))->IsNull());
}

TEST_F(LocateCodePopup, OpensAboveTheEditAtTheBottomOfTheScreen)
{
    const QRect screen(0, 0, 1000, 600);
    // Posicao(edit rect, width, screen): an edit at y 100, 20 high, gives y 120 and height 127; at
    // y 500, 520 + 127 = 647 passes 600, so it goes above at 500 - 127 = 373.
    EXPECT_EQ(TmanLocateSearch::Posicao(QRect(10, 100, 70, 20), 332, screen), QRect(10, 120, 332, 127));
    EXPECT_EQ(TmanLocateSearch::Posicao(QRect(10, 500, 70, 20), 332, screen), QRect(10, 373, 332, 127));
}

} // namespace
