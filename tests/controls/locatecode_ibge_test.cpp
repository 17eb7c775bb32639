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
