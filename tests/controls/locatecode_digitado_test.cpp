#include "kxlocatecode.h"

#include "findcode.h"
#include "kxboundedit.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxmessages.h"
#include "testdatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A table of units keyed by a six-letter text code, and a record whose unit
// column has that size: what is typed in its lookup is kept whole, and a
// text that finds nothing is said so.
class LocateCodeDigitado : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            QStringLiteral("CREATE TABLE TST_UNIDADE (PK_UNIDADE VARCHAR(6) NOT NULL PRIMARY KEY, "
                           "DESCRICAO VARCHAR(40))"),
            QStringLiteral("INSERT INTO TST_UNIDADE VALUES ('UN', 'UNIDADE')"),
            QStringLiteral("INSERT INTO TST_UNIDADE VALUES ('CX', 'CAIXA')"),
        });
        TKxFieldDef unidade;
        unidade.Name = QStringLiteral("FK_UNIDADE");
        unidade.DataType = ftString;
        unidade.Size = 6;
        m_record.FieldDefs() = {unidade};
        m_record.CreateDataSet();
        m_record.Append();
        m_record.Post();
        m_record.MergeChangeLog();
        m_source.SetDataSet(&m_record);

        m_other = new QLineEdit(&m_form);
        m_other->move(0, 40);
        m_edit = new TKxLocateCode(&m_form);
        m_edit->setObjectName(QStringLiteral("edUnidade"));
        m_edit->LocateTable = QStringLiteral("TST_UNIDADE");
        m_edit->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
        m_edit->SetDataSource(&m_source);
        m_edit->SetDataField(QStringLiteral("FK_UNIDADE"));

        m_previousHook = TFindCode::LookupFormHook();
        TFindCode::LookupFormHook() = [](const TKxLookupRequest&, QVariant&) { return false; };
        m_form.show();
        QApplication::setActiveWindow(&m_form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_form));
    }
    void TearDown() override { TFindCode::LookupFormHook() = m_previousHook; }

    // The user types in the code edit and leaves it; false when the edit keeps the focus.
    bool Digita(const QString& text)
    {
        m_edit->setFocus();
        QApplication::processEvents();
        m_edit->selectAll();
        QTest::keyClick(m_edit, Qt::Key_Delete);
        QTest::keyClicks(m_edit, text);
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
    TFindCode::TLookupFormHook m_previousHook;
};

TEST_F(LocateCodeDigitado, LongerThanTheCodeIsKeptAndNotFoundIsSaid)
{
    TKxScriptedMessageSink mensagens;
    EXPECT_FALSE(Digita(QStringLiteral("UNIDADE")));
    EXPECT_EQ(m_edit->text(), QStringLiteral("UNIDADE"));
    EXPECT_TRUE(m_edit->hasFocus());
    EXPECT_EQ(mensagens.Texts(), QStringList{QStringLiteral("Nada encontrado para \"UNIDADE\".")});

    // A screen's own message says it in its words.
    mensagens.Clear();
    m_edit->SetValidMessage(QStringLiteral("Unidade não cadastrada!"));
    EXPECT_FALSE(Digita(QStringLiteral("PACOTES")));
    EXPECT_EQ(m_edit->text(), QStringLiteral("PACOTES"));
    EXPECT_EQ(mensagens.Texts(), QStringList{QStringLiteral("Unidade não cadastrada!")});
}

TEST_F(LocateCodeDigitado, ExistingCodeLeavesWithoutAMessage)
{
    TKxScriptedMessageSink mensagens;
    EXPECT_TRUE(Digita(QStringLiteral("CX")));
    EXPECT_EQ(m_record.FieldByName(QStringLiteral("FK_UNIDADE"))->AsString(), QStringLiteral("CX"));
    EXPECT_EQ(m_edit->SubEdit()->text(), QStringLiteral("CAIXA"));
    EXPECT_EQ(mensagens.Count(), 0);
}

// A blank code left by Tab or a click keeps the focus where the user sent it:
// what is typed next goes to that field, not to the look-up's description.
TEST_F(LocateCodeDigitado, ABlankCodeLetsTheFocusGoWhereTheUserSentIt)
{
    TKxScriptedMessageSink mensagens;
    for (const bool tab : {true, false}) {
        SCOPED_TRACE(tab ? "Tab" : "click");
        m_other->clear();
        m_edit->SubEdit()->clear();
        m_edit->setFocus();
        QApplication::processEvents();
        m_edit->selectAll();
        QTest::keyClick(m_edit, Qt::Key_Delete);
        if (tab)
            QTest::keyClick(m_edit, Qt::Key_Tab);
        else
            m_other->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        QTest::qWait(20);
        ASSERT_TRUE(m_other->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("10/03/2026"));
        EXPECT_EQ(m_other->text(), QStringLiteral("10/03/2026"));
        EXPECT_TRUE(m_edit->SubEdit()->text().isEmpty());
        EXPECT_TRUE(m_record.FieldByName(QStringLiteral("FK_UNIDADE"))->IsNull());
    }
    EXPECT_EQ(mensagens.Count(), 0);
}

} // namespace
