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

// The user types in the code edit and leaves it for another field; false when
// the edit keeps the focus.
bool DigitaESai(TKxLocateCode* edit, QWidget* other, const QString& text)
{
    edit->setFocus();
    QApplication::processEvents();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    other->setFocus();
    QApplication::processEvents();
    return !edit->hasFocus();
}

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

    bool Digita(const QString& text) { return DigitaESai(m_edit, m_other, text); }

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

// Municipalities keyed by numbers of their own for a few (São Paulo is 1) and
// by their IBGE code for the rest: the IBGE code typed finds either; a table
// without an IBGE column, or a code of another length, finds only keys.
class LocateCodeIbge : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            QStringLiteral("CREATE TABLE TST_MUNICIPIO (PK_MUNICIPIO INTEGER NOT NULL PRIMARY KEY, "
                           "MUNICIPIO VARCHAR(60), CODIBGE VARCHAR(10))"),
            QStringLiteral("INSERT INTO TST_MUNICIPIO VALUES (1, 'São Paulo', '3550308')"),
            QStringLiteral("INSERT INTO TST_MUNICIPIO VALUES (3509502, 'Campinas', '3509502')"),
            QStringLiteral("CREATE TABLE TST_SEMIBGE (PK_MUNICIPIO INTEGER NOT NULL PRIMARY KEY, "
                           "MUNICIPIO VARCHAR(60))"),
            QStringLiteral("INSERT INTO TST_SEMIBGE VALUES (1, 'São Paulo')"),
        });
        TKxFieldDef municipio;
        municipio.Name = QStringLiteral("FK_MUNICIPIO");
        municipio.DataType = ftInteger;
        m_record.FieldDefs() = {municipio};
        m_record.CreateDataSet();
        m_record.Append();
        m_record.Post();
        m_record.MergeChangeLog();
        m_source.SetDataSet(&m_record);

        m_other = new QLineEdit(&m_form);
        m_other->move(0, 40);
        m_previousHook = TFindCode::LookupFormHook();
        TFindCode::LookupFormHook() = [](const TKxLookupRequest&, QVariant&) { return false; };
    }
    void TearDown() override { TFindCode::LookupFormHook() = m_previousHook; }

    void Cria(const QString& tabela)
    {
        m_edit = new TKxLocateCode(&m_form);
        m_edit->setObjectName(QStringLiteral("lcMunicipio"));
        m_edit->LocateTable = tabela;
        m_edit->SetLocateSearchFields(QStringLiteral("MUNICIPIO"));
        m_edit->SetDataSource(&m_source);
        m_edit->SetDataField(QStringLiteral("FK_MUNICIPIO"));
        m_form.show();
        QApplication::setActiveWindow(&m_form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_form));
    }

    bool Digita(const QString& text) { return DigitaESai(m_edit, m_other, text); }

    qint64 Chave() { return m_record.FieldByName(QStringLiteral("FK_MUNICIPIO"))->AsLargeInt(); }

    TKxTestDatabase m_db;
    QWidget m_form;
    TKxClientDataSet m_record;
    TKxDataSource m_source;
    QLineEdit* m_other = nullptr;
    TKxLocateCode* m_edit = nullptr;
    TFindCode::TLookupFormHook m_previousHook;
};

TEST_F(LocateCodeIbge, TheIbgeCodeFindsAMunicipalityKeptUnderAKeyOfItsOwn)
{
    Cria(QStringLiteral("TST_MUNICIPIO"));
    TKxScriptedMessageSink mensagens;
    const struct {
        const char* digitado;
        qint64 chave;
        const char* nome;
    } casos[] = {
        {"3550308", 1, "São Paulo"},       // IBGE code of a row with its own key
        {"1", 1, "São Paulo"},             // the key itself
        {"3509502", 3509502, "Campinas"},  // key and IBGE code alike
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.digitado);
        EXPECT_TRUE(Digita(QString::fromLatin1(caso.digitado)));
        EXPECT_EQ(Chave(), caso.chave);
        EXPECT_EQ(m_edit->SubEdit()->text(), QString::fromUtf8(caso.nome));
    }
    EXPECT_EQ(mensagens.Count(), 0);
    // Not seven digits: only keys count.
    EXPECT_FALSE(Digita(QStringLiteral("355030")));
    EXPECT_EQ(mensagens.Texts(), QStringList{QStringLiteral("Nada encontrado para \"355030\".")});
}

TEST_F(LocateCodeIbge, ATableWithoutIbgeColumnSaysNothingFound)
{
    Cria(QStringLiteral("TST_SEMIBGE"));
    TKxScriptedMessageSink mensagens;
    EXPECT_FALSE(Digita(QStringLiteral("3550308")));
    EXPECT_EQ(mensagens.Texts(), QStringList{QStringLiteral("Nada encontrado para \"3550308\".")});
    EXPECT_TRUE(Digita(QStringLiteral("1")));
    EXPECT_EQ(Chave(), 1);
}

} // namespace
