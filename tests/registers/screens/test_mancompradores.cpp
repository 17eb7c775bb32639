/*
 * Tests the buyer screen against a test database that holds two buyers for company 1: key 1 is
 * active and the default, key 2 is inactive and not the default. Each test opens a buyer through
 * the search page and drives the toolbar with Clica. Clica returns the messages raised by that
 * click and answers questions from the given replies. The tests then check the record state,
 * whether the default box is enabled, and what reached FATCOMPRADOR. The rules covered are: a
 * second default buyer is refused, the default box follows the active box, and a new buyer needs a
 * unique code and a name.
 */
#include "mancompradores.h"

#include "dcmetamanager.h"
#include "dmfat.h"
#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

class CompradoresTest : public ::testing::Test {
protected:
    // Points the metadata manager at the test connection and sets the session company to 1 before
    // the rows are inserted and the screen is built, so the screen reads those rows.
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        RunTimeSession()->SetCompany(1);
        m_db.Execute({
            "INSERT INTO FATCOMPRADOR (PK_COMPRADOR, NOME, FK_EMPRESAS, ATIVO, PADRAO) VALUES (1, 'ANA', 1, '1', '1')",
            "INSERT INTO FATCOMPRADOR (PK_COMPRADOR, NOME, FK_EMPRESAS, ATIVO, PADRAO) VALUES (2, 'BETO', 1, '0', '0')",
        });
        m_screen = std::make_unique<TManCompradores>();
        m_screen->CreateForm();
        m_screen->show();
    }
    void TearDown() override
    {
        // The screen is hidden, then DestroyForm runs, then the pointer is released: the reverse
        // of the creation order in SetUp.
        m_screen->hide();
        m_screen->DestroyForm();
        m_screen.reset();
    }

    // The data page with the buyer of that key (none: the empty page).
    void Abre(int codigo)
    {
        // The lookup query is positioned while the search page is current; switching to the data
        // page afterwards shows the row it is on.
        m_screen->KxPageControl->setCurrentWidget(m_screen->KxPagPesquisa);
        if (codigo > 0) {
            ASSERT_TRUE(m_screen->LookUpForm1->Form()->Query->Locate(QStringLiteral("PK_COMPRADOR"), codigo));
        }
        m_screen->KxPageControl->setCurrentWidget(m_screen->KxPagDados);
    }
    // Each call makes its own sink, so only the messages raised by this one click are returned,
    // and its questions are answered in the order of the replies.
    QStringList Clica(int botao, std::initializer_list<int> respostas = {})
    {
        TKxScriptedMessageSink sink(respostas);
        m_screen->ToolNavigator1->ButtonClick(botao);
        return sink.Texts();
    }
    // Fields come from the data module's buyer query, not from the lookup query.
    TKxField* Campo(const char* nome) { return m_screen->Dm()->qFatComprador->FieldByName(QString::fromLatin1(nome)); }
    // Returns the first column of the first row as text.
    static QString Valor(const QString& sql) { return OpenSQL(sql)->Fields(0)->AsString(); }

    TKxTestDatabase m_db;
    std::unique_ptr<TManCompradores> m_screen;
};

// Buyer 2 is inactive, so its default box is disabled. The fields are set directly to get past the
// box, and the save still refuses a second default and leaves the record in dsEdit.
TEST_F(CompradoresTest, ASecondDefaultBuyerIsRefused)
{
    Abre(2);
    // isEnabledTo(pnlDados) looks only at the chain below the panel, so the result reflects the
    // box's own state whatever the panel's state is.
    EXPECT_FALSE(m_screen->chkPadrao->isEnabledTo(m_screen->pnlDados));
    EXPECT_TRUE(Clica(nbEditar).isEmpty());
    Campo("ATIVO")->SetAsString(QStringLiteral("1"));
    Campo("PADRAO")->SetAsString(QStringLiteral("1"));
    EXPECT_EQ(Clica(nbGravar), QStringList{QStringLiteral("Atenção, Já existe um comprador padrão")});
    EXPECT_EQ(m_screen->Dm()->qFatComprador->State(), dsEdit);
    // The edit is cancelled with Yes, and the stored PADRAO remains "0".
    Clica(nbCancelar, {IDYES});
    EXPECT_EQ(Valor(QStringLiteral("SELECT PADRAO FROM FATCOMPRADOR WHERE PK_COMPRADOR = 2")), QStringLiteral("0"));
}

// Saving the current default buyer again must not count it as a second default.
TEST_F(CompradoresTest, DefaultBuyerSavedAgainWhileMarked)
{
    Abre(1);
    EXPECT_TRUE(m_screen->chkPadrao->isEnabledTo(m_screen->pnlDados));
    EXPECT_TRUE(Clica(nbEditar).isEmpty());
    Campo("NOME")->SetAsString(QStringLiteral("ANA PAULA"));
    const QStringList mensagens = Clica(nbGravar);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT NOME || PADRAO FROM FATCOMPRADOR WHERE PK_COMPRADOR = 1")),
              QStringLiteral("ANA PAULA1"));
    // After the save, no transaction is left open on the test connection.
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    EXPECT_EQ(m_screen->Dm()->qFatComprador->State(), dsBrowse);
}

// Clicking the active box enables or disables the default box at once, before any save.
TEST_F(CompradoresTest, DefaultBoxFollowsActive)
{
    Abre(2);
    EXPECT_FALSE(m_screen->chkPadrao->isEnabledTo(m_screen->pnlDados));
    EXPECT_TRUE(Clica(nbEditar).isEmpty());
    m_screen->chkAtivo->click();
    EXPECT_TRUE(m_screen->chkPadrao->isEnabledTo(m_screen->pnlDados));
    m_screen->chkAtivo->click();
    EXPECT_FALSE(m_screen->chkPadrao->isEnabledTo(m_screen->pnlDados));
    Clica(nbCancelar, {IDYES});
    // After the cancel, opening active buyer 1 shows the box enabled again.
    Abre(1);
    EXPECT_TRUE(m_screen->chkPadrao->isEnabledTo(m_screen->pnlDados));
}

TEST_F(CompradoresTest, NewBuyerBelongsToTheSessionCompanyAndItsCodeIsUnique)
{
    Abre(0);
    EXPECT_TRUE(Clica(nbNovo).isEmpty());
    // A new buyer takes its company from the session's ERP info.
    EXPECT_EQ(Campo("FK_EMPRESAS")->AsInteger(), RunTimeSession()->GetERPInfo()->IdEmpresa);
    // Every missing field in one message.
    EXPECT_EQ(Clica(nbGravar), QStringList{QStringLiteral("O campo Código não pode estar em branco!\n"
                                                          "O campo Nome não pode estar em branco!")});
    // Key 2 already exists: leaving the code shows the duplicate message and then aborts with
    // EKxAbort.
    Campo("PK_COMPRADOR")->SetAsInteger(2);
    {
        TKxScriptedMessageSink sink;
        EXPECT_THROW(m_screen->CodigoSai(), EKxAbort);
        EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("Este código de comprador já existe.")});
    }
    Campo("PK_COMPRADOR")->SetAsInteger(3);
    EXPECT_EQ(Clica(nbGravar), QStringList{QStringLiteral("O campo Nome não pode estar em branco!")});
    Campo("NOME")->SetAsString(QStringLiteral("CAIO"));
    EXPECT_TRUE(Clica(nbGravar).isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("SELECT FK_EMPRESAS FROM FATCOMPRADOR WHERE PK_COMPRADOR = 3")), QStringLiteral("1"));
    // The purchase screens offer the company's buyers.
    TKxDataSet* sel = m_screen->Dm()->qSelComprador;
    // The selection query is closed before its company parameter is set and opened again, so the
    // new buyer 3 is looked up with that parameter.
    sel->Close();
    sel->SetParamByName(QStringLiteral("PK_EMPRESAS"), 1);
    sel->Open();
    EXPECT_TRUE(sel->Locate(QStringLiteral("PK_COMPRADOR"), 3));
    sel->Close();
}

} // namespace
