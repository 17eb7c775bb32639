/*
 * Tests TKxLocateCode edits over four look-up tables in a SQL test database. Text typed into the
 * code edit, or into the description sub-edit beside it, and then left by moving the focus away,
 * must store the matching key in the record and show its description. SetUp creates the tables and
 * a one-row in-memory record, binds one edit per table to that record's fields, and swaps the
 * global lookup-form hook for one that returns false; TearDown restores the old hook. Digita
 * clears the target, types the text and moves the focus to a plain line edit so that the edit's
 * leave handling runs.
 */
#include "kxlocatecode.h"

#include "findcode.h"
#include "kxboundedit.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxmessages.h"
#include "testdatabase.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Four kinds of look-up over one record: an integer key (physical
// operation), a three-digit text code (tax situation), a text code beside
// its description (unit) and a name (city). What a user types, in the code
// edit or in the description beside it, finds the row F11 would show.
class LocateCodeComoDigitado : public ::testing::Test {
protected:
    void SetUp() override
    {
        // TST_SIT holds codes that differ only in leading zeros, including both "01" and "001", so
        // padding and ambiguity can be tested.
        m_db.Execute({
            QStringLiteral("CREATE TABLE TST_OPER (PK_OPER INTEGER NOT NULL PRIMARY KEY, DESCRICAO VARCHAR(40))"),
            QStringLiteral("INSERT INTO TST_OPER VALUES (1, 'Entrada')"),
            QStringLiteral("INSERT INTO TST_OPER VALUES (2, 'Saída')"),
            QStringLiteral("CREATE TABLE TST_SIT (PK_SIT VARCHAR(3) NOT NULL PRIMARY KEY, DESCRICAO VARCHAR(40))"),
            QStringLiteral("INSERT INTO TST_SIT VALUES ('000', 'Tributada integralmente')"),
            QStringLiteral("INSERT INTO TST_SIT VALUES ('010', 'Tributada com ST')"),
            QStringLiteral("INSERT INTO TST_SIT VALUES ('100', 'Estrangeira')"),
            QStringLiteral("INSERT INTO TST_SIT VALUES ('020', 'Com redução de base')"),
            QStringLiteral("INSERT INTO TST_SIT VALUES ('01', 'Ambígua')"),
            QStringLiteral("INSERT INTO TST_SIT VALUES ('001', 'Ambígua também')"),
            QStringLiteral("CREATE TABLE TST_UNID (PK_UNID VARCHAR(6) NOT NULL PRIMARY KEY, DESCRICAO VARCHAR(40))"),
            QStringLiteral("INSERT INTO TST_UNID VALUES ('UN', 'Unidade')"),
            QStringLiteral("INSERT INTO TST_UNID VALUES ('CX', 'Caixa')"),
            QStringLiteral("CREATE TABLE TST_MUNIC (PK_MUNIC INTEGER NOT NULL PRIMARY KEY, DESCRICAO VARCHAR(60))"),
            QStringLiteral("INSERT INTO TST_MUNIC VALUES (3550308, 'São Paulo')"),
            QStringLiteral("INSERT INTO TST_MUNIC VALUES (3547809, 'SANTO ANDRÉ')"),
        });
        m_record.FieldDefs() = {{QStringLiteral("FK_OPER"), ftInteger},
                                {QStringLiteral("FK_SIT"), ftString, 3},
                                {QStringLiteral("FK_UNID"), ftString, 6},
                                {QStringLiteral("FK_MUNIC"), ftInteger}};
        // One record is appended and posted with every key null. Merging the change log leaves it
        // as the starting data that each case edits.
        m_record.CreateDataSet();
        m_record.Append();
        m_record.Post();
        m_record.MergeChangeLog();
        m_source.SetDataSet(&m_record);

        auto* layout = new QVBoxLayout(&m_form);
        m_other = new QLineEdit(&m_form);
        layout->addWidget(m_other);
        // Each edit is named edX, looks up table TST_X by DESCRICAO and writes field FK_X, so a
        // case's lookup name selects the edit, the table and the field together.
        for (const char* nome : {"OPER", "SIT", "UNID", "MUNIC"}) {
            auto* edit = new TKxLocateCode(&m_form);
            edit->setObjectName(QStringLiteral("ed") + QLatin1String(nome));
            edit->LocateTable = QStringLiteral("TST_") + QLatin1String(nome);
            edit->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
            edit->SetDataSource(&m_source);
            edit->SetDataField(QStringLiteral("FK_") + QLatin1String(nome));
            layout->addWidget(edit);
            m_edits[QLatin1String(nome)] = edit;
        }
        // The saved hook is put back in TearDown. The replacement returns false without touching
        // the value, so no search form takes part in the tests.
        m_previousHook = TFindCode::LookupFormHook();
        TFindCode::LookupFormHook() = [](const TKxLookupRequest&, QVariant&) { return false; };
        m_form.show();
        // The window must be active for the focus changes in Digita to take effect; SetUp fails
        // otherwise.
        QApplication::setActiveWindow(&m_form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_form));
    }
    void TearDown() override { TFindCode::LookupFormHook() = m_previousHook; }

    // Types into the code edit (or the description beside it) and leaves.
    void Digita(TKxLocateCode* edit, bool descricao, const QString& text)
    {
        // With descricao set, typing goes to the description sub-edit instead of the code edit
        // itself.
        QLineEdit* alvo = descricao ? static_cast<QLineEdit*>(edit->SubEdit()) : edit;
        alvo->setFocus();
        QApplication::processEvents();
        // Selecting everything and pressing Delete empties the target through the keyboard, as a
        // user would.
        alvo->selectAll();
        QTest::keyClick(alvo, Qt::Key_Delete);
        // ascii stays true only while every character is below 128.
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 128;
        // The test library types only ASCII keys; an accented name goes in as typed text.
        if (ascii)
            QTest::keyClicks(alvo, text);
        else
            alvo->insert(text);
        // Moving the focus to m_other makes the look-up leave and resolve the text. Processing
        // events lets that finish before the caller checks.
        m_other->setFocus();
        QApplication::processEvents();
    }

    TKxTestDatabase m_db;
    QWidget m_form;
    TKxClientDataSet m_record;
    TKxDataSource m_source;
    QLineEdit* m_other = nullptr;
    QMap<QString, TKxLocateCode*> m_edits;
    TFindCode::TLookupFormHook m_previousHook;
};

TEST_F(LocateCodeComoDigitado, TypedCodesAndNamesFindTheStoredRow)
{
    // The cases expect "02" to find integer key 2, and "0" or "10" to be padded to the three-digit
    // keys "000" and "010". An exact "01" is kept as typed. Codes and names match regardless of
    // case, surrounding spaces and accents.
    struct Caso {
        const char* lookup;
        bool descricao;       // typed in the description beside the code
        const char* digitado;
        const char* gravado;  // the key the record holds afterwards ("" none)
        const char* mostrado; // the description shown
    } casos[] = {
        {"OPER", false, "2", "2", "Saída"},
        {"OPER", false, "02", "2", "Saída"},
        {"SIT", false, "000", "000", "Tributada integralmente"},
        {"SIT", false, "00", "000", "Tributada integralmente"},
        {"SIT", false, "0", "000", "Tributada integralmente"},
        {"SIT", false, "10", "010", "Tributada com ST"},
        {"SIT", false, "100", "100", "Estrangeira"},
        {"SIT", false, "01", "01", "Ambígua"},
        {"UNID", false, "un", "UN", "Unidade"},
        {"UNID", true, "UN", "UN", "Unidade"},
        {"UNID", true, " unidade ", "UN", "Unidade"},
        {"UNID", true, "cx", "CX", "Caixa"},
        {"MUNIC", true, "São Paulo", "3550308", "São Paulo"},
        {"MUNIC", true, "sao paulo", "3550308", "São Paulo"},
        {"MUNIC", true, " SAO PAULO ", "3550308", "São Paulo"},
        {"MUNIC", true, "Santo Andre", "3547809", "SANTO ANDRÉ"},
        {"OPER", true, "saida", "2", "Saída"},
        // A description longer than the text code beside it still finds its row.
        {"SIT", true, "com reducao de base", "020", "Com redução de base"},
    };
    // Every case reuses the same record and edits. SCOPED_TRACE names the lookup and the typed
    // text in any failure.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.lookup) + " \"" + caso.digitado + "\"");
        TKxScriptedMessageSink mensagens;
        TKxLocateCode* edit = m_edits.value(QLatin1String(caso.lookup));
        // The record is put into edit only when browsing; after an earlier case it may already be
        // in edit.
        if (m_record.State() == dsBrowse)
            m_record.Edit();
        // Starting each case from a null key means the stored value can come only from this
        // typing.
        m_record.FieldByName(QStringLiteral("FK_") + QLatin1String(caso.lookup))->Clear();
        Digita(edit, caso.descricao, QString::fromUtf8(caso.digitado));
        EXPECT_EQ(m_record.FieldByName(QStringLiteral("FK_") + QLatin1String(caso.lookup))->AsString(),
                  QString::fromUtf8(caso.gravado));
        EXPECT_EQ(edit->SubEdit()->text(), QString::fromUtf8(caso.mostrado));
        // No case may raise a message; on failure the collected texts are printed joined by "|".
        EXPECT_EQ(mensagens.Count(), 0) << mensagens.Texts().join(QLatin1Char('|')).toStdString();
        // The focus having left the edit means the typed value was accepted.
        EXPECT_FALSE(edit->hasFocus());
    }
}

// A code that could name two rows ("1" for "01" and "001") finds none: the
// user is told and keeps the edit.
TEST_F(LocateCodeComoDigitado, AnAmbiguousCodeIsNotGuessed)
{
    TKxScriptedMessageSink mensagens;
    TKxLocateCode* edit = m_edits.value(QStringLiteral("SIT"));
    // "1" matches neither "01" nor "001" exactly, and padding could lead to either, so the
    // expected result is a not-found message and the focus staying in the edit.
    Digita(edit, false, QStringLiteral("1"));
    EXPECT_EQ(mensagens.Texts(), QStringList{QStringLiteral("Nada encontrado para \"1\".")});
    EXPECT_TRUE(edit->hasFocus());
}

// A button inside the code edit opens the search form, as F11 does, without
// the context menu.
TEST_F(LocateCodeComoDigitado, EveryLookupShowsItsSearchButton)
{
    // The hook counts every request and declines it, so each button click can be checked to reach
    // the lookup exactly once.
    int pedidos = 0;
    TFindCode::LookupFormHook() = [&pedidos](const TKxLookupRequest&, QVariant&) {
        ++pedidos;
        return false;
    };
    for (TKxLocateCode* edit : m_edits) {
        SCOPED_TRACE(edit->objectName().toStdString());
        // The button is found by its object name. It must be visible, at least 16 pixels tall and
        // wholly inside the edit's rectangle; the geometry is printed when it is not.
        auto* botao = edit->findChild<QAbstractButton*>(QStringLiteral("btnConsultaRapida"));
        ASSERT_NE(botao, nullptr);
        EXPECT_TRUE(botao->isVisible());
        EXPECT_GE(botao->height(), 16);
        EXPECT_TRUE(edit->rect().contains(botao->geometry())) << edit->width() << "x" << edit->height() << " " << botao->x() << "," << botao->y() << " " << botao->width() << "x" << botao->height();
        const int antes = pedidos;
        // Events are processed after the click so the request has reached the hook before the
        // count is compared.
        QTest::mouseClick(botao, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(pedidos, antes + 1);
    }
}

} // namespace
