/*
 * Exercises the advanced pre-client screen end to end. SetUp seeds a municipality, an activity, an
 * ordinary client and a pre-client with a default contact, then creates and shows the form.
 * Helpers start an insert on qCliFor, fill its required fields, add contacts and addresses through
 * the child navigators, and save through the main navigator while a message sink captures every
 * dialog text. The tests check search filtering, insert defaults, the one-default rules for
 * contacts and delivery addresses, document checks per person type, and the modes and rights that
 * incoming messages set.
 */
#include "manpreclienteavancado.h"

#include "dcmetamanager.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QApplication>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Pre-client 2 "BETA" with one default contact; client 1 is no pre-client;
// activity 5 and municipality 3550308 (SP) exist.
class ManPreClienteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        RunTimeSession()->SetCompany(1);
        // UPDATE OR INSERT ... MATCHING lets the municipality and activity rows already exist,
        // while the parties and the contact are inserted outright. The sequences restart at 100,
        // above the seeded keys; tests that set PK_CLIFOR themselves use 500 and 601 onward.
        m_db.Execute({
            "UPDATE OR INSERT INTO ALLMUNICIPIO (PK_MUNICIPIO, MUNICIPIO, FK_UF) VALUES (3550308, 'SAO PAULO', 'SP') "
            "MATCHING (PK_MUNICIPIO)",
            "UPDATE OR INSERT INTO ALLATIVIDADEEMPRESA (PK_ATIVIDADEEMPRESA, DESCRICAO) VALUES (5, 'COMERCIO') MATCHING (PK_ATIVIDADEEMPRESA)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO, TIPOPESSOA, CPF, CLIENTE, PRECLIENTE, SITUACAO, "
            "DATACADASTRO) VALUES (1, 'ALFA LTDA', 'ALFA', 'J', '11222333000181', '1', '0', 'A', '2026-01-10')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO, TIPOPESSOA, CPF, CLIENTE, PRECLIENTE, SITUACAO, "
            "DATACADASTRO) VALUES (2, 'BETA', 'BETA', 'J', '11444777000161', '0', '1', 'A', '2026-01-10')",
            "INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FK_CLIFOR, NOME, PADRAO) VALUES (1, 2, 'ANA', '1')",
            "ALTER SEQUENCE ALLCLIFOR RESTART WITH 100",
            "ALTER SEQUENCE ALLENDCLIFOR RESTART WITH 100",
            "ALTER SEQUENCE ALLCONTATOCLIFOR RESTART WITH 100",
        });
        // The screen is created and shown for every test, so TearDown destroys it unconditionally.
        screen = std::make_unique<TManPreClienteAvancado>();
        screen->CreateForm();
        screen->show();
    }

    void TearDown() override
    {
        screen->hide();
        screen->DestroyForm();
        // Releases the object after DestroyForm, leaving screen empty before the next SetUp.
        screen.reset();
    }

    void Novo()
    {
        // ASSERT_* inside a helper returns from the helper only, so the calling test goes on after
        // a failure that is already recorded.
        screen->KxPageControl->setCurrentWidget(screen->KxPagDados);
        screen->ToolNavigator1->ButtonClick(nbNovo);
        ASSERT_EQ(screen->qCliFor->State(), dsInsert);
    }
    void Define(const char* nome, const QVariant& valor)
    {
        screen->qCliFor->FieldByName(QString::fromLatin1(nome))->SetValue(valor);
    }
    // The default key 500 is clear of the seeded 1 and 2 and of the sequence's 100.
    void Preenche(qint64 chave = 500)
    {
        Define("PK_CLIFOR", chave);
        Define("NOME", QStringLiteral("NOVA PROSPECCAO LTDA"));
        Define("NOMERESUMIDO", QStringLiteral("NOVA"));
    }
    void NovoContato(const QString& nome, const QString& padrao)
    {
        // Contacts are posted into qContatoCliFor only. The failed-save test shows that nothing
        // reaches the database before the main save succeeds.
        screen->tnContatos->ButtonClick(nbNovo);
        ASSERT_EQ(screen->qContatoCliFor->State(), dsInsert);
        screen->qContatoCliFor->FieldByName(QStringLiteral("NOME"))->SetAsString(nome);
        screen->qContatoCliFor->FieldByName(QStringLiteral("PADRAO"))->SetAsString(padrao);
        screen->tnContatos->ButtonClick(nbGravar);
    }
    void NovoEndereco(const QString& entrega)
    {
        screen->tnEndereco->ButtonClick(nbNovo);
        TKxDataSet* q = screen->qEndCliFor;
        ASSERT_EQ(q->State(), dsInsert);
        q->FieldByName(QStringLiteral("ENDERECO"))->SetAsString(QStringLiteral("RUA NOVA"));
        q->FieldByName(QStringLiteral("FK_MUNICIPIO"))->SetAsInteger(3550308);
        q->FieldByName(QStringLiteral("FK_UF"))->SetAsString(QStringLiteral("SP"));
        // The other address-type flags are '0' and ENDDEFAULT is always '1', so only ENTREGA
        // varies between calls.
        for (const char* coluna : {"COMERCIAL", "COBRANCA", "FATURAMENTO"})
            q->FieldByName(QString::fromLatin1(coluna))->SetAsString(QStringLiteral("0"));
        q->FieldByName(QStringLiteral("ENDDEFAULT"))->SetAsString(QStringLiteral("1"));
        q->FieldByName(QStringLiteral("ENTREGA"))->SetAsString(entrega);
        screen->tnEndereco->ButtonClick(nbGravar);
        // The address must post back to browse; otherwise the helper stops here.
        ASSERT_EQ(q->State(), dsBrowse);
    }
    // Returns only the messages raised by this save, since the sink lasts for this call.
    QStringList Grava()
    {
        TKxScriptedMessageSink sink;
        screen->ToolNavigator1->ButtonClick(nbGravar);
        return sink.Texts();
    }
    // Reads the first column of the first row, so sql must be a single-value query such as
    // COUNT(*).
    static int Conta(const QString& sql) { return OpenSQL(sql)->Fields(0)->AsInteger(); }

    TKxTestDatabase m_db;
    std::unique_ptr<TManPreClienteAvancado> screen;
};

// The user tabs past the blank state on the way to the municipality, whose
// choice fills it: nothing is refused before the save. A state the user
// clears is refused as they leave it.
TEST_F(ManPreClienteTest, TheStateIsNotRefusedWhileTheMunicipalityFillsIt)
{
    // The exit checks are driven by focus, so the test waits for the window to be active before
    // sending keys.
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    Novo();
    Preenche();
    screen->PageCliFor->setCurrentWidget(screen->tsEnderecos);
    screen->tnEndereco->ButtonClick(nbNovo);
    TKxDataSet* q = screen->qEndCliFor;
    ASSERT_EQ(q->State(), dsInsert);
    q->FieldByName(QStringLiteral("ENDERECO"))->SetAsString(QStringLiteral("RUA NOVA"));
    QApplication::processEvents();
    {
        TKxScriptedMessageSink sink;
        // Tabbing out of the still blank state must raise nothing. Typing the municipality code
        // and leaving that field fills FK_UF with SP.
        screen->ldbEstado->setFocus();
        QApplication::processEvents();
        QTest::keyClick(screen->ldbEstado, Qt::Key_Tab);
        screen->ldbMunicipio->setFocus();
        QApplication::processEvents();
        QTest::keyClicks(screen->ldbMunicipio, QStringLiteral("3550308"));
        QTest::keyClick(screen->ldbMunicipio, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_TRUE(sink.Texts().isEmpty()) << sink.Texts().join(QLatin1Char('|')).toStdString();
        // trimmed() ignores any padding in the stored state value.
        EXPECT_EQ(q->FieldByName(QStringLiteral("FK_UF"))->AsString().trimmed().toStdString(), "SP");
    }
    {
        TKxScriptedMessageSink sink;
        screen->ldbEstado->setFocus();
        QApplication::processEvents();
        // Clearing the state by hand and leaving it is refused with the blank-field message, and
        // focus stays on the state editor.
        screen->ldbEstado->selectAll();
        QTest::keyClick(screen->ldbEstado, Qt::Key_Delete);
        QTest::keyClick(screen->ldbEstado, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("O campo Estado não pode estar em branco!")});
        EXPECT_TRUE(screen->ldbEstado->hasFocus());
    }
    // Filled again, the state lets the user go.
    TKxScriptedMessageSink sink;
    QTest::keyClicks(screen->ldbEstado, QStringLiteral("SP"));
    QTest::keyClick(screen->ldbEstado, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_TRUE(sink.Texts().isEmpty()) << sink.Texts().join(QLatin1Char('|')).toStdString();
    // Once filled again, leaving the field passes silently and focus moves on.
    EXPECT_FALSE(screen->ldbEstado->hasFocus());
}

TEST_F(ManPreClienteTest, SearchListsOnlyPreClients)
{
    // The lookup form exists right after CreateForm. Its list holds only party 2, flagged
    // PRECLIENTE '1', and not client 1.
    ASSERT_NE(screen->LookUpForm1->Form(), nullptr);
    TKxDataSet* lista = screen->LookUpForm1->Form()->Query;
    EXPECT_EQ(lista->RecordCount(), 1);
    EXPECT_TRUE(lista->Locate(QStringLiteral("PK_CLIFOR"), 2));
}

TEST_F(ManPreClienteTest, ANewPreClientStartsWithItsDefaultsAndGetsTheDefaultContact)
{
    Novo();
    // The expected registration date comes from the database connection and is compared as
    // midnight of that day.
    const QDate hoje = m_db.Connection()->DATE();
    TKxDataSet* q = screen->qCliFor;
    EXPECT_EQ(q->FieldByName(QStringLiteral("TIPOPESSOA"))->AsString(), QStringLiteral("J"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("SITUACAO"))->AsString(), QStringLiteral("A"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("PRECLIENTE"))->AsString(), QStringLiteral("1"));
    // The insert starts with activity 5 from SetUp as its business activity.
    EXPECT_EQ(q->FieldByName(QStringLiteral("FK_ATIVIDADEEMPRESA"))->AsInteger(), 5);
    EXPECT_EQ(q->FieldByName(QStringLiteral("DATACADASTRO"))->AsDateTime(), QDateTime(hoje, QTime(0, 0)));
    // For person type 'J', the document editor is captioned CNPJ and the RG editor is hidden.
    EXPECT_EQ(screen->ldbCPF->Caption(), QStringLiteral("CNPJ"));
    EXPECT_FALSE(screen->ldbRG->isVisible());
    Preenche();
    // Saving without any contact adds one contact named 'Contato Padrão' with PADRAO '1' under the
    // new key 500.
    EXPECT_TRUE(Grava().isEmpty());
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ALLCLIFOR WHERE PK_CLIFOR = 500 AND PRECLIENTE = '1'")), 1);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ALLCONTATOCLIFOR WHERE FK_CLIFOR = 500 AND "
                                   "NOME = 'Contato Padrão' AND PADRAO = '1'")),
              1);
}

TEST_F(ManPreClienteTest, TwoDefaultContactsOrTwoDefaultDeliveryAddressesWriteNothing)
{
    Novo();
    Preenche();
    NovoContato(QStringLiteral("ANA"), QStringLiteral("1"));
    NovoContato(QStringLiteral("BRUNO"), QStringLiteral("1"));
    // Two contacts with PADRAO '1' refuse the whole save. The party stays in insert, the contacts
    // tab comes forward, no transaction remains and no party row is written.
    EXPECT_EQ(Grava(), QStringList{QStringLiteral("Existe mais de um contato definido como padrão !!!")});
    EXPECT_EQ(screen->qCliFor->State(), dsInsert);
    EXPECT_EQ(screen->PageCliFor->currentWidget(), screen->tsContatos);
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ALLCLIFOR WHERE PK_CLIFOR = 500")), 0);

    // Clearing the second contact's flag in memory leaves one default, so the next save gets as
    // far as the address check.
    screen->qContatoCliFor->Last();
    screen->qContatoCliFor->Edit();
    screen->qContatoCliFor->FieldByName(QStringLiteral("PADRAO"))->SetAsString(QStringLiteral("0"));
    screen->qContatoCliFor->Post();
    NovoEndereco(QStringLiteral("1"));
    NovoEndereco(QStringLiteral("1"));
    // Two default delivery addresses are refused the same way, on the addresses tab, and no
    // address row is written either.
    EXPECT_EQ(Grava(), QStringList{QStringLiteral("Existe mais de um endereco do tipo entrega definido como padrão !!!")});
    EXPECT_EQ(screen->PageCliFor->currentWidget(), screen->tsEnderecos);
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ALLCLIFOR WHERE PK_CLIFOR = 500")), 0);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ALLENDCLIFOR")), 0);

    // Corrected in memory, the same rows save at once.
    screen->qEndCliFor->Last();
    screen->qEndCliFor->Edit();
    screen->qEndCliFor->FieldByName(QStringLiteral("ENTREGA"))->SetAsString(QStringLiteral("0"));
    screen->qEndCliFor->Post();
    // With the second address no longer a delivery one, the same pending rows save together: both
    // addresses and both contacts.
    EXPECT_TRUE(Grava().isEmpty());
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ALLENDCLIFOR WHERE FK_CLIFOR = 500")), 2);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ALLCONTATOCLIFOR WHERE FK_CLIFOR = 500")), 2);
}

TEST_F(ManPreClienteTest, DocumentRulesByPersonType)
{
    struct Caso {
        const char* tipo;
        const char* documento;
        const char* mensagem;
    };
    // Person type 'E' accepts free text, and 'F' accepts a blank document. A CPF or CNPJ differing
    // from a valid one only in its last digit is refused. A valid CNPJ already held by client 1 is
    // refused with a message naming that party's key and name.
    const Caso casos[] = {
        {"E", "PASSAPORTE X-1", ""},
        {"F", "", ""},
        {"F", "52998224725", ""},
        {"F", "52998224724", "CPF não esta correto."},
        {"J", "11222333000182", "CNPJ não esta correto."},
        {"J", "11222333000181", "CNPJ ja cadastrado. \rPré/Cliente/Fornecedor -> 1 - ALFA LTDA"},
    };
    // Each case takes a fresh key from 601 up, so a saved case never collides with a later one.
    qint64 chave = 600;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.tipo) + " " + caso.documento);
        Novo();
        Preenche(++chave);
        Define("TIPOPESSOA", QString::fromLatin1(caso.tipo));
        // The caption follows TIPOPESSOA as soon as it is set: CPF for 'F', CNPJ for both 'J' and
        // 'E'.
        EXPECT_EQ(screen->ldbCPF->Caption(), QString::fromLatin1(*caso.tipo == 'F' ? "CPF" : "CNPJ"));
        Define("CPF", QString::fromLatin1(caso.documento));
        const QStringList mensagens = Grava();
        // An empty message marks a case that must save. Otherwise the insert is cancelled, so the
        // next Novo starts from browse.
        if (*caso.mensagem) {
            EXPECT_EQ(mensagens, QStringList{QString::fromUtf8(caso.mensagem)});
            EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ALLCLIFOR WHERE PK_CLIFOR = %1").arg(chave)), 0);
            screen->qCliFor->Cancel();
        } else {
            EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ALLCLIFOR WHERE PK_CLIFOR = %1").arg(chave)), 1);
        }
    }
}

TEST_F(ManPreClienteTest, IncludeContactsMessageShowsOnlyContactsAndAllowsOnlyNew)
{
    // INCLUIR_CONTATOS with key 2 opens party 2 on the data tab. It hides the search tab and every
    // PageCliFor tab except the contacts one.
    screen->PopMessage(TMsgObject(), {QStringLiteral("INCLUIR_CONTATOS"), 2});
    ASSERT_EQ(screen->KxPageControl->currentWidget(), screen->KxPagDados);
    EXPECT_FALSE(screen->KxPageControl->isTabVisible(screen->KxPageControl->indexOf(screen->KxPagPesquisa)));
    for (int i = 0; i < screen->PageCliFor->count(); ++i)
        EXPECT_EQ(screen->PageCliFor->isTabVisible(i), screen->PageCliFor->widget(i) == screen->tsContatos) << i;
    EXPECT_EQ(screen->qCliFor->FieldByName(QStringLiteral("PK_CLIFOR"))->AsInteger(), 2);
    // The party is edited only.
    EXPECT_FALSE(screen->ToolNavigator1->Buttons(nbNovo)->isEnabled());
    EXPECT_FALSE(screen->ToolNavigator1->Buttons(nbDeletar)->isEnabled());
    screen->ToolNavigator1->ButtonClick(nbEditar);
    ASSERT_EQ(screen->qCliFor->State(), dsEdit);
    // Existing contacts can be neither edited nor deleted: the edit click leaves browse unchanged,
    // and a confirmed delete still leaves the seeded contact. A new contact is accepted and saved,
    // giving 2 for party 2.
    screen->tnContatos->ButtonClick(nbEditar);
    EXPECT_EQ(screen->qContatoCliFor->State(), dsBrowse);
    {
        TKxScriptedMessageSink sink({IDYES});
        screen->tnContatos->ButtonClick(nbDeletar);
    }
    EXPECT_EQ(screen->qContatoCliFor->RecordCount(), 1);
    NovoContato(QStringLiteral("BRUNO"), QStringLiteral("0"));
    EXPECT_TRUE(Grava().isEmpty());
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ALLCONTATOCLIFOR WHERE FK_CLIFOR = 2")), 2);
}

TEST_F(ManPreClienteTest, MessageRightsNeverWidenTheUsersOwn)
{
    // The rights string is set before the message arrives. Both Editar and Novo then stay disabled
    // after CONTATOS.
    screen->SetDireitos(QStringLiteral("1000"));
    screen->PopMessage(TMsgObject(), {QStringLiteral("CONTATOS"), 2});
    // The message would allow editing; the user may only insert.
    EXPECT_FALSE(screen->ToolNavigator1->Buttons(nbEditar)->isEnabled());
    EXPECT_FALSE(screen->ToolNavigator1->Buttons(nbNovo)->isEnabled());
}

TEST_F(ManPreClienteTest, CaptureClosesOnTheContactChosenAndNotOtherwise)
{
    screen->PopMessage(TMsgObject(), {QStringLiteral("CONTATOS"), 2});
    ASSERT_EQ(screen->qContatoCliFor->RecordCount(), 1);
    // Outside capture mode, a double click on a contact leaves the screen open.
    screen->grdContatos->OnDblClick(screen->grdContatos);
    EXPECT_TRUE(screen->isVisible());
    screen->SetModoCaptura(true);
    // The return value is cleared first, so the check can pass only on a value set by this double
    // click. In capture mode, the click hides the screen and returns contact key 1.
    TKxLocateCode::SetValorRetorno(QVariant());
    screen->grdContatos->OnDblClick(screen->grdContatos);
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(TKxLocateCode::ValorRetornoCadastro().toInt(), 1);
}

} // namespace
