/*
 * Tests the user wizard TmanCooperador and its list TmanCooperadorList against a database seeded
 * with two cells, two users whose password hash is set in SetUp, and two approval levels. The
 * modal runner stands in for dialog loops. A user wizard opened by the list is shown, recorded as
 * key and login in m_abertos, and closed; selection forms tick the keys given to Marca. The tests
 * cover the save at the last page and its rollback, password hashing and login, the mail password
 * kept in TCofreSegredos and read back, and the rights that gate the list's buttons and handlers.
 * Further tests check the rule that keeps at least one active administrator (status '2'),
 * including a second connection and a thread that show the save waits on another workstation's
 * uncommitted change.
 */
#include "mancooperador.h"
#include "mancooperadorlist.h"

#include "cadastro_fixture.h"

#include "codifica.h"
#include "cofresegredos.h"
#include "cooperador.h"
#include "formlauncher.h"
#include "grfrasel.h"
#include "runtimeinfo.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxprint.h"
#include "kxsendmail.h"
#include "labeldbedit.h"
#include "selpadrao.h"
#include "chavesegredosteste.h"
#include "testdatabase.h"

#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"

#include <QElapsedTimer>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

using cadastro::Avanca;
using cadastro::Chaves;
using cadastro::Mostrado;

// A database with two cells (one with a company), two users and two approval
// levels; the selection forms answer from a script instead of a modal loop.
class ManCooperadorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One hash serves both users, so their SENHA columns hold a hash, never the plain
        // password.
        const QString hash = TCooperador::HashSenha(QStringLiteral("antiga"));
        // Cell 9001 holds company 1 and ANA; level P spans 0 to 1000 and G 1000 to 50000.
        db.Execute({
            QStringLiteral("INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (9001, 'Vendas')"),
            QStringLiteral("INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (9002, 'Compras')"),
            QStringLiteral("INSERT INTO WFCELULAEMPRESA (PK_CELULAEMPRESA, FK_CELULA, FK_EMPRESA) VALUES (9001, 9001, 1)"),
            QStringLiteral("INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS, SENHA, CARGO) "
                           "VALUES (9101, 'ANA', 'Ana', '0', '%1', 'Vendedora')")
                .arg(hash),
            QStringLiteral("INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS, SENHA) "
                           "VALUES (9102, 'BRUNO', 'Bruno', '0', '%1')")
                .arg(hash),
            QStringLiteral("INSERT INTO WFCELULACOOPERADOR (PK_CelulaCooperador, FK_Celula, FK_Cooperador) "
                           "VALUES (9101, 9001, 9101)"),
            QStringLiteral("INSERT INTO WFALCADA (PK_ALCADA, APELIDO, DESCRICAO, INICIO, FINAL) "
                           "VALUES (9201, 'P', 'PEQUENA', 0, 1000)"),
            QStringLiteral("INSERT INTO WFALCADA (PK_ALCADA, APELIDO, DESCRICAO, INICIO, FINAL) "
                           "VALUES (9202, 'G', 'GRANDE', 1000, 50000)"),
        });
        // A user wizard is shown so its edits are filled, then recorded and closed at once; list
        // tests thus learn which user was opened without a modal loop.
        KxSetModalRunner([this](QDialog* dialog) {
            if (auto* wizard = qobject_cast<TmanCooperador*>(dialog)) {
                wizard->show();
                m_abertos.append({wizard->IdCooperador(), wizard->edLogin->text()});
                wizard->close();
                return int(QDialog::Rejected);
            }
            auto* sel = qobject_cast<TSelPadrao*>(dialog);
            // Any other dialog is rejected, as if closed by the user.
            if (!sel)
                return int(QDialog::Rejected);
            return cadastro::RespondeSelecao(sel, m_marcar, m_oferecidos, m_tituloSel);
        });
    }
    // The runner captures this, so it must not outlive the fixture.
    void TearDown() override { KxSetModalRunner(nullptr); }

    // The wizard on screen, its data open.
    std::unique_ptr<TmanCooperador> Abre(int id, const QString& login)
    {
        auto wizard = std::make_unique<TmanCooperador>(id, login);
        wizard->CreateForm();
        wizard->show();
        return wizard;
    }
    // Ticks exactly these keys in the next selection forms.
    void Marca(QList<int> keys) { m_marcar = std::move(keys); }
    // One column of the user with key id, read straight from the database as text.
    static QString Coluna(const QString& column, int id)
    {
        return GetSQLValue(nullptr, QStringLiteral("WFCOOPERADOR"), column,
                           QStringLiteral("WHERE PK_COOPERADOR = %1").arg(id))
            .toString();
    }

    TKxTestDatabase db;
    // Held for the whole test: a value ciphered while another TChaveSegredosTeste lived cannot be
    // read once that one is gone, so this member keeps one key in force.
    TChaveSegredosTeste m_chave;
    QList<int> m_marcar;
    QList<int> m_oferecidos;
    // (key, login) of every user wizard the list opened.
    QList<QPair<int, QString>> m_abertos;
    QString m_tituloSel;
};

TEST_F(ManCooperadorTest, NewUserIsSavedWithCellsSubordinatesAndLimitsAndLogsIn)
{
    TKxScriptedMessageSink sink;
    // "jo ao" becomes the login JOAO, spaces dropped and upper-cased, while NOME keeps "joao" in
    // lower case.
    auto wizard = Abre(-1, QStringLiteral("jo ao"));
    const int id = wizard->IdCooperador();
    ASSERT_GT(id, 0);
    EXPECT_EQ(wizard->edLogin->text(), QStringLiteral("JOAO"));
    EXPECT_EQ(wizard->qCooperador->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("joao"));
    // A new user starts with the default password in the edit.
    EXPECT_EQ(wizard->edSenha->text(), TmanCooperador::SenhaPadrao());
    EXPECT_EQ(wizard->Pages->currentWidget(), wizard->tsInformacoes);
    // Not a row in the database until the last page.
    EXPECT_EQ(Chaves(QStringLiteral("SELECT PK_COOPERADOR FROM WFCOOPERADOR WHERE LOGIN = 'JOAO'")), QList<int>{});

    wizard->qCooperador->FieldByName(QStringLiteral("CARGO"))->SetAsString(QStringLiteral("Gerente"));
    wizard->edSenha->clear();
    // Typed "nova1" shows as NOVA1: the edit upper-cases what is typed.
    QTest::keyClicks(wizard->edSenha, QStringLiteral("nova1"));
    EXPECT_EQ(wizard->edSenha->text(), QStringLiteral("NOVA1"));

    Avanca(*wizard, 1);
    Marca({9001, 9002});
    wizard->SelecionaCelulas();
    EXPECT_EQ(m_tituloSel, QStringLiteral("Seleção de Células para Cooperadores"));
    // The grid order is not fixed, so the shown names are sorted before comparing.
    QStringList mostrados{Mostrado(wizard->grdCelulas, 0), Mostrado(wizard->grdCelulas, 1)};
    mostrados.sort();
    EXPECT_EQ(mostrados, (QStringList{"Compras", "Vendas"}));

    Avanca(*wizard, 1);
    Marca({9101});
    // The form is checked for what it offered, not only for what it ticked.
    wizard->SelecionaSubordinados();
    // He is never offered as his own subordinate.
    EXPECT_FALSE(m_oferecidos.contains(id));
    EXPECT_TRUE(m_oferecidos.contains(9102));

    Avanca(*wizard, 1);
    Marca({9202});
    wizard->SelecionaAlcadas();

    Avanca(*wizard, 1);
    // Reaching tsFim saves; on failure the sink's texts say why.
    EXPECT_EQ(wizard->Pages->currentWidget(), wizard->tsFim);
    EXPECT_TRUE(wizard->Salvo()) << sink.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(wizard->btnBack->isEnabled());
    EXPECT_FALSE(wizard->btnCancFinish->isEnabled());
    EXPECT_TRUE(wizard->btnFinish->isEnabled());
    EXPECT_EQ(sink.Count(), 0);

    // The last page prints the new user's permission summary.
    int previews = 0;
    // SetPreviewRunner hands back the runner it replaces, which is put back after the click; this
    // one counts previews instead of showing them.
    const auto runner = TKxPrint::SetPreviewRunner([&previews](QPrintPreviewDialog*) {
        ++previews;
        return 0;
    });
    wizard->btnImprimir->click();
    TKxPrint::SetPreviewRunner(runner);
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(sink.Count(), 0);

    EXPECT_EQ(Coluna(QStringLiteral("LOGIN"), id), QStringLiteral("JOAO"));
    EXPECT_EQ(Coluna(QStringLiteral("CARGO"), id), QStringLiteral("Gerente"));
    EXPECT_EQ(Coluna(QStringLiteral("STATUS"), id), QStringLiteral("0"));
    const QString senha = Coluna(QStringLiteral("SENHA"), id);
    // The stored value carries the PBKDF2-SHA256$ prefix and not the typed text.
    EXPECT_TRUE(senha.startsWith(QStringLiteral("PBKDF2-SHA256$")));
    EXPECT_FALSE(senha.contains(QStringLiteral("NOVA1")));
    // The lowercase "nova1" is accepted against a password the edit showed as NOVA1, so the check
    // does not depend on the case typed.
    EXPECT_TRUE(TCooperador::ConfereSenha(QStringLiteral("nova1"), senha));
    const QString onde = QStringLiteral(" WHERE FK_COOPERADOR = %1").arg(id);
    EXPECT_EQ(Chaves(QStringLiteral("SELECT FK_CELULA FROM WFCELULACOOPERADOR") + onde), (QList<int>{9001, 9002}));
    EXPECT_EQ(Chaves(QStringLiteral("SELECT FK_COOPERADORSUB FROM WFCOOPERADORSUB") + onde), QList<int>{9101});
    EXPECT_EQ(Chaves(QStringLiteral("SELECT FK_ALCADA FROM WFALCADACOOPERADOR") + onde), QList<int>{9202});

    // The new user logs in through the login check, with the typed password only.
    TCooperador user;
    // Logging in as "joao" finds the JOAO row, with the key the wizard drew.
    user.SetLogin(QStringLiteral("joao"));
    user.SetSenha(QStringLiteral("NOVA1"));
    EXPECT_TRUE(user.ValidaLogin());
    EXPECT_EQ(user.Id(), id);
    TCooperador wrong;
    wrong.SetLogin(QStringLiteral("joao"));
    // The default password no longer works once another was typed.
    wrong.SetSenha(TmanCooperador::SenhaPadrao());
    EXPECT_FALSE(wrong.ValidaLogin());
}

TEST_F(ManCooperadorTest, NewUserKeepsTheDefaultPasswordWhenNoneIsTyped)
{
    auto wizard = Abre(-1, QStringLiteral("carla"));
    const int id = wizard->IdCooperador();
    Marca({9001});
    wizard->SelecionaCelulas();
    // Four steps from the first page reach tsFim: cells, subordinates, levels, end.
    Avanca(*wizard, 4);
    ASSERT_TRUE(wizard->Salvo());
    TCooperador user;
    user.SetLogin(QStringLiteral("CARLA"));
    // Nothing was typed, so the default password, even in lower case, logs in.
    user.SetSenha(TmanCooperador::SenhaPadrao().toLower());
    EXPECT_TRUE(user.ValidaLogin());
    EXPECT_EQ(user.Id(), id);
}

TEST_F(ManCooperadorTest, CancelledWizardWritesNothing)
{
    TKxScriptedMessageSink sink({IDYES});
    const QList<int> antes = Chaves(QStringLiteral("SELECT PK_COOPERADOR FROM WFCOOPERADOR"));
    auto wizard = Abre(-1, QStringLiteral("davi"));
    Marca({9001});
    wizard->SelecionaCelulas();
    // Three steps forward, short of tsFim, so nothing has been saved yet.
    Avanca(*wizard, 3);
    // The sink's IDYES answers the closing question.
    wizard->btnCancFinish->click();
    EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("Deseja fechar o assistente?")});
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_FALSE(wizard->Salvo());
    EXPECT_EQ(Chaves(QStringLiteral("SELECT PK_COOPERADOR FROM WFCOOPERADOR")), antes);
    // Apart from ANA's rows only one link of cell 1 remains; the new user's link to 9001 is not
    // there.
    EXPECT_EQ(Chaves(QStringLiteral("SELECT FK_CELULA FROM WFCELULACOOPERADOR WHERE FK_COOPERADOR <> 9101")),
              QList<int>{1});
}

TEST_F(ManCooperadorTest, DuplicateLoginIsRefusedAndNothingIsWritten)
{
    TKxScriptedMessageSink sink;
    // "ana" matches the existing ANA login.
    auto wizard = Abre(-1, QStringLiteral("ana"));
    const int id = wizard->IdCooperador();
    Marca({9002});
    wizard->SelecionaCelulas();
    // Four steps reach tsFim, where the save is refused.
    Avanca(*wizard, 4);
    EXPECT_FALSE(wizard->Salvo());
    EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("-Já existe Colaborador com este Login!")});
    // Back on the page before the last, free to mend and retry.
    EXPECT_EQ(wizard->Pages->currentWidget(), wizard->tsAlcada);
    EXPECT_TRUE(wizard->btnBack->isEnabled());
    EXPECT_TRUE(wizard->btnCancFinish->isEnabled());
    // Neither the user nor his cell link was written.
    EXPECT_EQ(Chaves(QStringLiteral("SELECT PK_COOPERADOR FROM WFCOOPERADOR WHERE PK_COOPERADOR = %1").arg(id)),
              QList<int>{});
    EXPECT_EQ(Chaves(QStringLiteral("SELECT FK_CELULA FROM WFCELULACOOPERADOR WHERE FK_COOPERADOR = %1").arg(id)),
              QList<int>{});
}

TEST_F(ManCooperadorTest, FailureOfALaterTableRollsBackTheWholeSaveAndKeepsTheEditsToRetry)
{
    TKxScriptedMessageSink sink;
    auto wizard = Abre(-1, QStringLiteral("eva"));
    const int id = wizard->IdCooperador();
    Marca({9001});
    wizard->SelecionaCelulas();
    Avanca(*wizard, 3);
    Marca({9201});
    wizard->SelecionaAlcadas();
    // Another workstation removes the level meanwhile: the last table fails.
    db.Execute({QStringLiteral("DELETE FROM WFALCADA WHERE PK_ALCADA = 9201")});
    // The save fails on the level row, after the user and his cell went in.
    Avanca(*wizard, 1);
    EXPECT_FALSE(wizard->Salvo());
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_EQ(sink.Last().Caption, QStringLiteral("Erro"));
    EXPECT_EQ(wizard->Pages->currentWidget(), wizard->tsAlcada);
    // Both earlier rows were undone with it.
    EXPECT_EQ(Chaves(QStringLiteral("SELECT PK_COOPERADOR FROM WFCOOPERADOR WHERE PK_COOPERADOR = %1").arg(id)),
              QList<int>{});
    EXPECT_EQ(Chaves(QStringLiteral("SELECT FK_CELULA FROM WFCELULACOOPERADOR WHERE FK_COOPERADOR = %1").arg(id)),
              QList<int>{});

    // The bad row removed with the grid's delete key (confirmed), the retry saves the rest.
    sink.Answer(IDYES);
    // The grid needs focus for the key click to reach it.
    wizard->grdAlcadas->setFocus();
    QTest::keyClick(wizard->grdAlcadas, Qt::Key_Delete);
    EXPECT_EQ(sink.Last().Text, QStringLiteral("Confirma Exclusão?"));
    // Only the level row left memory; the user and his cell are still there for the retry.
    EXPECT_TRUE(wizard->qAlcadas->IsEmpty());
    Avanca(*wizard, 1);
    EXPECT_TRUE(wizard->Salvo()) << sink.Texts().join(QLatin1Char('\n')).toStdString();
    // The retry keeps the key drawn at open and writes the user and his cell, with no level.
    EXPECT_EQ(Coluna(QStringLiteral("LOGIN"), id), QStringLiteral("EVA"));
    EXPECT_EQ(Chaves(QStringLiteral("SELECT FK_CELULA FROM WFCELULACOOPERADOR WHERE FK_COOPERADOR = %1").arg(id)),
              QList<int>{9001});
    EXPECT_EQ(Chaves(QStringLiteral("SELECT FK_ALCADA FROM WFALCADACOOPERADOR WHERE FK_COOPERADOR = %1").arg(id)),
              QList<int>{});
}

TEST_F(ManCooperadorTest, EditingAUserKeepsHisPasswordUnlessOneIsTyped)
{
    TKxScriptedMessageSink sink({IDYES});
    // The stored hash before the edit, to show it is left alone.
    const QString antes = Coluna(QStringLiteral("SENHA"), 9101);
    auto wizard = Abre(9101, QStringLiteral("ANA"));
    EXPECT_EQ(wizard->IdCooperador(), 9101);
    // The stored hash cannot be shown: the edit stays blank.
    EXPECT_TRUE(wizard->edSenha->text().isEmpty());
    EXPECT_EQ(wizard->edLogin->text(), QStringLiteral("ANA"));
    // An existing user opens with his record in edit state.
    EXPECT_EQ(wizard->qCooperador->State(), dsEdit);
    wizard->qCooperador->FieldByName(QStringLiteral("CARGO"))->SetAsString(QStringLiteral("Gerente"));
    Avanca(*wizard, 1);
    ASSERT_EQ(wizard->qCelulas->RecordCount(), 1);
    // Removing a cell asks first.
    wizard->grdCelulas->setFocus();
    // The delete key asks first; the sink's IDYES removes the cell.
    QTest::keyClick(wizard->grdCelulas, Qt::Key_Delete);
    EXPECT_TRUE(wizard->qCelulas->IsEmpty());
    // Three steps from the cells page reach tsFim and save.
    Avanca(*wizard, 3);
    ASSERT_TRUE(wizard->Salvo());
    EXPECT_EQ(Coluna(QStringLiteral("CARGO"), 9101), QStringLiteral("Gerente"));
    // Nothing was typed in the password edit, so SENHA keeps the same hash.
    EXPECT_EQ(Coluna(QStringLiteral("SENHA"), 9101), antes);
    EXPECT_EQ(Chaves(QStringLiteral("SELECT FK_CELULA FROM WFCELULACOOPERADOR WHERE FK_COOPERADOR = 9101")),
              QList<int>{});
}

TEST_F(ManCooperadorTest, MailPasswordIsStoredEncodedAndReadBackDecoded)
{
    auto wizard = Abre(9101, QStringLiteral("ANA"));
    wizard->qCooperador->FieldByName(QStringLiteral("MAILUSERNAME"))->SetAsString(QStringLiteral("ana@x.com"));
    wizard->qCooperador->FieldByName(QStringLiteral("MAILHOST"))->SetAsString(QStringLiteral("smtp.x.com"));
    // LabelDBEdit2 is the mail password edit; it is typed into, not set through the field.
    QTest::keyClicks(wizard->LabelDBEdit2, QStringLiteral("Segredo 9"));
    Avanca(*wizard, 4);
    ASSERT_TRUE(wizard->Salvo());
    const QString stored = Coluna(QStringLiteral("MAILPASSWORD"), 9101);
    // The stored value is ciphered with TCofreSegredos' prefix, and Decifra with Codificada gives
    // back the typed text.
    EXPECT_FALSE(stored.contains(QStringLiteral("Segredo")));
    EXPECT_TRUE(stored.startsWith(TCofreSegredos::Prefixo));
    EXPECT_EQ(TCofreSegredos::Decifra(stored, TCofreSegredos::TFormaAntiga::Codificada), QStringLiteral("Segredo 9"));

    // Opened again, the edit shows it decoded; an unchanged password is not rewritten.
    wizard = Abre(9101, QStringLiteral("ANA"));
    EXPECT_EQ(wizard->LabelDBEdit2->text(), QStringLiteral("Segredo 9"));
    Avanca(*wizard, 4);
    ASSERT_TRUE(wizard->Salvo());
    // An unchanged password is stored byte for byte as before, not ciphered anew.
    EXPECT_EQ(Coluna(QStringLiteral("MAILPASSWORD"), 9101), stored);

    // The mail sender gets the password as typed.
    TCooperador* logged = GetCooperador();
    logged->SetId(9101);
    logged->Carrega();
    const auto before = TKxSendMail::UserSource;
    TRunTimeInfo::InstallHooks();
    const TKxMailUserSettings settings = TKxSendMail::UserSettings();
    // UserSource is put back to what it was before InstallHooks, and the global user's id, login
    // and name are cleared, so later tests do not start from ANA's settings.
    TKxSendMail::UserSource = before;
    logged->SetId(0);
    logged->SetLogin(QString());
    logged->SetNome(QString());
    // The sender gets the plain text, not the stored cipher.
    EXPECT_EQ(settings.MailPassword, QStringLiteral("Segredo 9"));
    EXPECT_EQ(settings.MailHost, QStringLiteral("smtp.x.com"));
}

// A mail password another installation's key closed is not shown as anything:
// the edit is blank and says so, a save without typing keeps it, the mail
// sender is told it is unreadable; typed again, it is replaced.
TEST_F(ManCooperadorTest, MailPasswordTheKeyCannotOpenIsAskedAgain)
{
    QString outra;
    {
        // The value is ciphered under a key scoped to this block; once the block ends that key is
        // gone and this database's key cannot open the value.
        TChaveSegredosTeste chave;
        outra = TCofreSegredos::Cifra(QStringLiteral("de outra instalação"));
    }
    // Stores the foreign value directly, as another installation would have left it.
    db.Execute({QStringLiteral("UPDATE WFCOOPERADOR SET MAILPASSWORD = '%1' WHERE PK_COOPERADOR = 9101").arg(outra)});
    auto wizard = Abre(9101, QStringLiteral("ANA"));
    // The edit stays blank, and its placeholder says the password cannot be read.
    EXPECT_EQ(wizard->LabelDBEdit2->text(), QString());
    EXPECT_EQ(wizard->LabelDBEdit2->placeholderText(), TmanCooperador::SenhaEmailIlegivel);
    Avanca(*wizard, 4);
    ASSERT_TRUE(wizard->Salvo());
    // A save without typing leaves the stored value as it was.
    EXPECT_EQ(Coluna(QStringLiteral("MAILPASSWORD"), 9101), outra);

    TCooperador* logged = GetCooperador();
    logged->SetId(9101);
    logged->Carrega();
    const auto before = TKxSendMail::UserSource;
    TRunTimeInfo::InstallHooks();
    const TKxMailUserSettings settings = TKxSendMail::UserSettings();
    TKxSendMail::UserSource = before;
    logged->SetId(0);
    logged->SetLogin(QString());
    logged->SetNome(QString());
    // The sender is told the password is unreadable and gets none, rather than the ciphered text.
    EXPECT_TRUE(settings.MailPasswordIlegivel);
    EXPECT_EQ(settings.MailPassword, QString());

    wizard = Abre(9101, QStringLiteral("ANA"));
    // Typing a new password replaces the unreadable one.
    QTest::keyClicks(wizard->LabelDBEdit2, QStringLiteral("Nova 1"));
    Avanca(*wizard, 4);
    ASSERT_TRUE(wizard->Salvo());
    // CodificadaOuClara reads the new value back as typed.
    EXPECT_EQ(TCofreSegredos::Decifra(Coluna(QStringLiteral("MAILPASSWORD"), 9101),
                                      TCofreSegredos::TFormaAntiga::CodificadaOuClara),
              QStringLiteral("Nova 1"));
    wizard = Abre(9101, QStringLiteral("ANA"));
    EXPECT_EQ(wizard->LabelDBEdit2->text(), QStringLiteral("Nova 1"));
    // Readable again: the edit shows the text and the placeholder is cleared.
    EXPECT_EQ(wizard->LabelDBEdit2->placeholderText(), QString());
}

TEST(ManCooperadorSenhaEmail, StoredValuesDecodeAndOldPlainValuesStayAsTheyAre)
{
    // Each stored value and the text KxDecodificaSenhaEmail must give back. Values from Codifica
    // decode; empty stays empty; plain text, and digits that are not a valid code, come back
    // unchanged.
    struct Caso {
        QString stored;
        QString plain;
    } casos[] = {
        {Codifica(QStringLiteral("segredo")), QStringLiteral("segredo")},
        {Codifica(QStringLiteral("123")), QStringLiteral("123")},
        {QString(), QString()},
        {QStringLiteral("segredo"), QStringLiteral("segredo")},      // saved plain before encoding
        {QStringLiteral("123456"), QStringLiteral("123456")},        // digits, but no valid code
        {QStringLiteral("12345"), QStringLiteral("12345")},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(KxDecodificaSenhaEmail(c.stored), c.plain) << c.stored.toStdString();
}

TEST_F(ManCooperadorTest, MailTestRefusesAnIncompleteAccount)
{
    TKxScriptedMessageSink sink;
    auto wizard = Abre(9101, QStringLiteral("ANA"));
    // Only the SMTP host is filled; ANA's row has no mail login, password, address or port.
    wizard->LabelDBEdit4->setText(QStringLiteral("smtp.x.com"));
    // Button1 starts the test send, which checks the account first and shows one message listing
    // what is needed.
    wizard->Button1->click();
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_EQ(sink.Last().Text,
              QStringLiteral("-Informe o Login, a Senha, o E-mail, o SMTP e a Porta antes de testar o envio!"));
}

TEST_F(ManCooperadorTest, KeysOfZeroAndBelowAreNeverUsed)
{
    // The sequence starts below zero, and the wizard keeps drawing until it gets a key above zero.
    db.Execute({QStringLiteral("ALTER SEQUENCE WFCOOPERADOR RESTART WITH -3")});
    auto wizard = Abre(-1, QStringLiteral("fabio"));
    // -2, -1 and 0 were drawn and passed over.
    EXPECT_EQ(wizard->IdCooperador(), 1);
}

TEST_F(ManCooperadorTest, StockPlacesStayHiddenOnFirebird)
{
    auto wizard = Abre(9101, QStringLiteral("ANA"));
    Avanca(*wizard, 1);
    EXPECT_EQ(wizard->Pages->currentWidget(), wizard->tsCelulas);
    // On the cells page only the cell grid shows; the stock places panel stays hidden on this
    // database.
    EXPECT_FALSE(wizard->pnlLocais->isVisible());
    EXPECT_TRUE(wizard->grdCelulas->isVisible());
}

TEST_F(ManCooperadorTest, GridsNameKeysWithoutARowNotFound)
{
    // BRUNO's only cell is 9003, so it is the grid's first row.
    db.Execute({QStringLiteral("INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (9003, 'Temporária')"),
                QStringLiteral("INSERT INTO WFCELULACOOPERADOR (PK_CelulaCooperador, FK_Celula, FK_Cooperador) "
                               "VALUES (9102, 9003, 9102)")});
    auto wizard = Abre(9102, QStringLiteral("BRUNO"));
    EXPECT_EQ(Mostrado(wizard->grdCelulas, 0), QStringLiteral("Temporária"));
    wizard->qCelulas->Edit();
    // An unknown key, changed in memory only, is shown as not found, not as the key.
    wizard->qCelulas->FieldByName(QStringLiteral("FK_CELULA"))->SetAsInteger(9999);
    wizard->qCelulas->Post();
    EXPECT_EQ(Mostrado(wizard->grdCelulas, 0), QStringLiteral("Não localizado."));
}

// --- the user list

std::unique_ptr<TmanCooperadorList> AbreLista()
{
    // Built with CreateForm and shown, like the wizard, before the caller uses it.
    auto list = std::make_unique<TmanCooperadorList>();
    list->CreateForm();
    list->show();
    return list;
}

QStringList Linhas(TmanCooperadorList& list)
{
    // Each row as login and status, joined by "|", in list order.
    QStringList rows;
    for (int i = 0; i < list.GRFraSel->Count(); ++i)
        rows.append(list.GRFraSel->Item(i)->text(0) + QLatin1Char('|') + list.GRFraSel->Item(i)->text(1));
    return rows;
}

void Seleciona(TmanCooperadorList& list, const QString& login)
{
    // An ASSERT in a void helper ends only the helper, and the test goes on; IndexOfCaption found
    // "bruno" for BRUNO, so the lookup ignores case.
    const int row = list.GRFraSel->IndexOfCaption(login);
    ASSERT_GE(row, 0) << login.toStdString();
    list.GRFraSel->List->setCurrentItem(list.GRFraSel->Item(row));
}

TEST_F(ManCooperadorTest, ListShowsUsersAboveZeroOnly)
{
    // Key 0 and the negative key -5 are inserted with logins, and BRUNO becomes inactive.
    db.Execute({QStringLiteral("INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (0, 'SISTEMA', 'S', '2')"),
                QStringLiteral("INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (-5, 'REPLICA', 'R', '0')"),
                QStringLiteral("UPDATE WFCOOPERADOR SET STATUS = '1' WHERE PK_COOPERADOR = 9102")});
    auto list = AbreLista();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Colaboradores"));
    EXPECT_EQ(list->GRFraSel->List->headerItem()->text(0), QStringLiteral("Login do Colaborador"));
    // Only keys above zero are listed, with the shipped ADMINISTRADOR; BRUNO shows his new status
    // 1.
    EXPECT_EQ(Linhas(*list), (QStringList{"ADMINISTRADOR|2", "ANA|0", "BRUNO|1"}));
    // The list has no import button.
    EXPECT_EQ(list->findChild<QPushButton*>(QStringLiteral("btnImportar")), nullptr);
    // A row is selected: edit and delete are on.
    EXPECT_TRUE(list->btnEdit->isEnabled());
    EXPECT_TRUE(list->btnExc->isEnabled());
    // With no current row, edit and delete are switched off.
    list->GRFraSel->List->setCurrentItem(nullptr);
    EXPECT_FALSE(list->btnEdit->isEnabled());
    EXPECT_FALSE(list->btnExc->isEnabled());
}

TEST_F(ManCooperadorTest, ListAddsLoginsWithoutSpacesAndRefusesOnesItShows)
{
    TKxScriptedMessageSink sink;
    auto list = AbreLista();
    // A blank login opens nothing.
    list->AdicionaLogin(QStringLiteral("  "));
    EXPECT_TRUE(m_abertos.isEmpty());
    // "Jo Ao" opens the wizard for JOAO with a fresh positive key.
    list->AdicionaLogin(QStringLiteral("Jo Ao"));
    ASSERT_EQ(m_abertos.size(), 1);
    EXPECT_GT(m_abertos.first().first, 0);
    EXPECT_EQ(m_abertos.first().second, QStringLiteral("JOAO"));
    // The inner space of " A na " is dropped too, so it matches ANA; "bruno" matches regardless of
    // case. Each throws and opens no wizard.
    for (const char* typed : {"ana", " A na ", "bruno"}) {
        try {
            list->AdicionaLogin(QString::fromUtf8(typed));
            ADD_FAILURE() << typed;
        } catch (const EKxError& error) {
            EXPECT_EQ(error.Message(), QStringLiteral("-Já existe Colaborador com este Login!")) << typed;
        }
    }
    EXPECT_EQ(m_abertos.size(), 1);
    // The cancelled wizard left nothing to list.
    EXPECT_EQ(Linhas(*list).size(), 3);
    EXPECT_EQ(sink.Count(), 0);
}

TEST_F(ManCooperadorTest, ListEditsTheSelectedUser)
{
    auto list = AbreLista();
    // Lowercase "bruno" still finds the BRUNO row.
    Seleciona(*list, QStringLiteral("bruno"));
    list->btnEdit->click();
    ASSERT_EQ(m_abertos.size(), 1);
    // The list opens the wizard with BRUNO's key and his login.
    EXPECT_EQ(m_abertos.first(), qMakePair(9102, QStringLiteral("BRUNO")));
}

TEST_F(ManCooperadorTest, ListDeletesAfterTheQuestionAndKeepsUsersInUse)
{
    // Answers, in order: keep BRUNO, delete BRUNO, delete ANA.
    TKxScriptedMessageSink sink({IDNO, IDYES, IDYES});
    auto list = AbreLista();
    Seleciona(*list, QStringLiteral("BRUNO"));
    list->btnExc->click();
    EXPECT_EQ(sink.Last().Text, QStringLiteral("Deseja excluir o Colaborador BRUNO?"));
    // IDNO leaves all three rows.
    EXPECT_EQ(Linhas(*list).size(), 3);

    list->btnExc->click();
    EXPECT_EQ(Chaves(QStringLiteral("SELECT PK_COOPERADOR FROM WFCOOPERADOR WHERE PK_COOPERADOR = 9102")), QList<int>{});
    // IDYES deletes the row, and the list drops it.
    EXPECT_EQ(Linhas(*list), (QStringList{"ADMINISTRADOR|2", "ANA|0"}));

    // Ana belongs to a cell: the database refuses and nothing changes.
    Seleciona(*list, QStringLiteral("ANA"));
    list->btnExc->click();
    // Three questions and the database's refusal make four messages.
    ASSERT_EQ(sink.Count(), 4);
    EXPECT_TRUE(sink.Last().Text.startsWith(QStringLiteral("Registro já está em uso não é possível exclui-lo!")));
    EXPECT_EQ(Chaves(QStringLiteral("SELECT PK_COOPERADOR FROM WFCOOPERADOR WHERE PK_COOPERADOR = 9101")),
              QList<int>{9101});
    EXPECT_EQ(Linhas(*list).size(), 2);
}

// Users are kept under the cell manager's rights: a user without them must
// not add, edit (and so promote) or delete anybody.
TEST_F(ManCooperadorTest, ListFollowsTheRightsItIsGiven)
{
    struct Caso {
        const char* direitos;
        bool add, edit, exc;
    } casos[] = {{"1111", true, true, true}, {"0001", false, false, false}, {"1001", true, false, false},
                 {"0101", false, true, false}, {"0011", false, false, true}};
    auto list = AbreLista();
    // A row is current, so edit and delete depend only on the rights.
    Seleciona(*list, QStringLiteral("BRUNO"));
    for (const Caso& c : casos) {
        list->SetDireitos(QString::fromLatin1(c.direitos));
        EXPECT_EQ(list->Direitos(), QString::fromLatin1(c.direitos));
        EXPECT_EQ(list->btnAdd->isEnabled(), c.add) << c.direitos;
        EXPECT_EQ(list->btnEdit->isEnabled(), c.edit) << c.direitos;
        EXPECT_EQ(list->btnExc->isEnabled(), c.exc) << c.direitos;
    }

    // The handlers hold too, whatever reaches them (a double click, a shortcut).
    TKxScriptedMessageSink sink({IDYES});
    // Include only: the handlers called directly must neither open a wizard nor ask about
    // deleting.
    list->SetDireitos(QStringLiteral("1001"));
    list->btnEditClick();
    list->btnExcClick();
    EXPECT_TRUE(m_abertos.isEmpty());
    EXPECT_EQ(sink.Count(), 0);
    // BRUNO was not deleted.
    EXPECT_EQ(Chaves(QStringLiteral("SELECT PK_COOPERADOR FROM WFCOOPERADOR WHERE PK_COOPERADOR = 9102")),
              QList<int>{9102});
    // A double click on the row does not open the wizard either.
    emit list->GRFraSel->List->itemDoubleClicked(list->GRFraSel->List->currentItem(), 0);
    EXPECT_TRUE(m_abertos.isEmpty());
}

// --- the last administrator

// BRUNO is an administrator, and ANA too when `ana` is set; no one else is
// (the shipped administrator included).
void Administradores(TKxTestDatabase& db, bool ana)
{
    // First every administrator is set to status '0', then BRUNO, and ANA when asked, get '2'.
    // With ana set the second statement ends in "WHERE PK_COOPERADOR = 9102 OR PK_COOPERADOR =
    // 9101".
    db.Execute({QStringLiteral("UPDATE WFCOOPERADOR SET STATUS = '0' WHERE STATUS = '2'"),
                QStringLiteral("UPDATE WFCOOPERADOR SET STATUS = '2' WHERE PK_COOPERADOR = 9102%1")
                    .arg(ana ? QStringLiteral(" OR PK_COOPERADOR = 9101") : QString())});
}

// The last active administrator is neither deactivated, demoted nor deleted,
// whether through the wizard, the user object or the list; with another one
// left, each of them goes through.
TEST_F(ManCooperadorTest, LastActiveAdministratorIsNeverRemoved)
{
    enum Acao { Desativa, Rebaixa, RebaixaObjeto, Exclui };
    struct Caso {
        const char* nome;
        Acao acao;
        bool outro;  // ANA is an administrator too
        const char* status;  // BRUNO's afterwards; nil: deleted
    } casos[] = {
        {"desativado no assistente", Desativa, false, "2"},
        {"rebaixado no assistente", Rebaixa, false, "2"},
        {"rebaixado pelo objeto", RebaixaObjeto, false, "2"},
        {"excluído na lista", Exclui, false, "2"},
        {"desativado com outro", Desativa, true, "1"},
        {"rebaixado com outro", Rebaixa, true, "0"},
        {"rebaixado pelo objeto com outro", RebaixaObjeto, true, "0"},
        {"excluído com outro", Exclui, true, nullptr},  // the last: BRUNO is gone afterwards
    };
    for (const Caso& c : casos) {
        // Names the failing case in the test output.
        SCOPED_TRACE(c.nome);
        // Resets the administrators for each case, so no case depends on the one before.
        Administradores(db, c.outro);
        // IDYES answers the question the list asks before deleting.
        TKxScriptedMessageSink sink({IDYES});
        QStringList recusas;
        switch (c.acao) {
        case Desativa:
        case Rebaixa: {
            auto wizard = Abre(9102, QStringLiteral("BRUNO"));
            // Status '1' shows as Inativo and '0' as Ativo in the combo.
            wizard->qCooperador->FieldByName(QStringLiteral("STATUS"))
                ->SetAsString(c.acao == Desativa ? QStringLiteral("1") : QStringLiteral("0"));
            EXPECT_EQ(wizard->cbStatus->currentText(),
                      c.acao == Desativa ? QStringLiteral("Inativo") : QStringLiteral("Ativo"));
            // Four steps reach tsFim, which tries the save.
            Avanca(*wizard, 4);
            // The save goes through only when ANA is an administrator too.
            EXPECT_EQ(wizard->Salvo(), c.outro);
            // A refused save leaves the wizard where it was, to be mended.
            EXPECT_EQ(wizard->Pages->currentWidget() == wizard->tsFim, c.outro);
            break;
        }
        case RebaixaObjeto: {
            TCooperador user;
            user.SetId(9102);
            user.Carrega();
            user.SetStatus(QStringLiteral("0"));
            try {
                // The user object refuses by throwing, which is kept next to the sink's messages.
                user.Salva();
            } catch (const EKxError& e) {
                recusas << e.Message();
            }
            break;
        }
        case Exclui: {
            auto list = AbreLista();
            Seleciona(*list, QStringLiteral("BRUNO"));
            list->btnExc->click();
            break;
        }
        }
        // Refusals from the wizard, the list and the object end up in one list, so one check
        // covers every path.
        recusas << sink.Texts();
        // The rule's message appears exactly when BRUNO was the last administrator.
        EXPECT_EQ(recusas.contains(TCooperador::MensagemUltimoAdministrador), !c.outro)
            << recusas.join(QLatin1Char('\n')).toStdString();
        if (c.status)
            EXPECT_EQ(Coluna(QStringLiteral("STATUS"), 9102), QString::fromLatin1(c.status));
        else
            EXPECT_EQ(Chaves(QStringLiteral("SELECT PK_COOPERADOR FROM WFCOOPERADOR WHERE PK_COOPERADOR = 9102")),
                      QList<int>{});
        // Whatever the case, some administrator is left afterwards.
        EXPECT_FALSE(Chaves(QStringLiteral("SELECT PK_COOPERADOR FROM WFCOOPERADOR WHERE STATUS = '2'")).isEmpty());
    }
}

// Other users' changes are not held back, whatever the administrators.
TEST_F(ManCooperadorTest, OrdinaryUsersAreChangedWithoutTheAdministratorCheck)
{
    // No one is an administrator, so deactivating BRUNO touches no administrator and is not
    // checked.
    db.Execute({QStringLiteral("UPDATE WFCOOPERADOR SET STATUS = '0' WHERE STATUS = '2'")});
    TKxScriptedMessageSink sink({IDYES});
    auto wizard = Abre(9102, QStringLiteral("BRUNO"));
    wizard->qCooperador->FieldByName(QStringLiteral("STATUS"))->SetAsString(QStringLiteral("1"));
    Avanca(*wizard, 4);
    EXPECT_TRUE(wizard->Salvo()) << sink.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Coluna(QStringLiteral("STATUS"), 9102), QStringLiteral("1"));
}

// Another workstation has taken ANA's administrator status away and not
// committed yet, while this one demotes BRUNO: this save waits on the other's
// change and, once it is committed, fails instead of leaving the company
// without an administrator. Without the locks both would pass their count.
TEST_F(ManCooperadorTest, TwoWorkstationsCannotRemoveTheLastTwoAdministrators)
{
    Administradores(db, true);
    // A second connection plays the other workstation: its open transaction demotes ANA and does
    // not commit.
    TFbDatabase& outra = db.NewConnection()->Database();
    TFbTransaction dela(outra);
    dela.Start();
    {
        TFbStatement rebaixa(outra, dela);
        rebaixa.Prepare(QStringLiteral("UPDATE WFCOOPERADOR SET STATUS = '0' WHERE PK_COOPERADOR = 9101"));
        rebaixa.Execute();
    }
    // Commits the other workstation's change once this one is seen waiting on it.
    TFbDatabase& observador = db.NewConnection()->Database();
    std::thread confirma([&] {
        QElapsedTimer timer;
        timer.start();
        bool esperando = false;
        // Polls for a statement of another attachment in MON$STATE 1 whose text contains WITH
        // LOCK, and gives up after 10000 ms so the test cannot hang.
        while (!esperando && timer.elapsed() < 10000) {
            TFbTransaction olha(observador);
            olha.Start(true);
            TFbStatement st(observador, olha);
            st.Prepare(QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 "
                                      "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SQL_TEXT CONTAINING 'WITH LOCK'"));
            st.Execute();
            esperando = st.Fetch() && st.Value(0).toInt() > 0;
            st.CloseCursor();
            olha.Commit();
            // Polls every 20 ms; once the wait is seen it sleeps 100 ms, the loop ends and the
            // commit follows.
            std::this_thread::sleep_for(std::chrono::milliseconds(esperando ? 100 : 20));
        }
        // The commit ends the wait the save is held in.
        dela.Commit();
    });
    TKxScriptedMessageSink sink({IDYES});
    auto wizard = Abre(9102, QStringLiteral("BRUNO"));
    wizard->qCooperador->FieldByName(QStringLiteral("STATUS"))->SetAsString(QStringLiteral("0"));
    // This save blocks inside Avanca until the other transaction commits.
    Avanca(*wizard, 4);
    // The thread is joined before any check, so its commit has happened.
    confirma.join();
    EXPECT_FALSE(wizard->Salvo());
    ASSERT_EQ(sink.Count(), 1);
    // The server either reads ANA's committed change or reports the conflict.
    EXPECT_TRUE(sink.Last().Text == TCooperador::MensagemUltimoAdministrador
                || sink.Last().Text.contains(QStringLiteral("Outro usuário alterou este registro")))
        << sink.Last().Text.toStdString();
    // ANA's demotion stands and BRUNO keeps status '2': the company still has an administrator.
    EXPECT_EQ(Coluna(QStringLiteral("STATUS"), 9101), QStringLiteral("0"));
    EXPECT_EQ(Coluna(QStringLiteral("STATUS"), 9102), QStringLiteral("2"));

    // Tried again, the save is refused: BRUNO is the last one.
    sink.Clear();
    // Next on the same page tries the save again, now against ANA's committed change.
    wizard->btnNext->click();
    EXPECT_FALSE(wizard->Salvo());
    EXPECT_EQ(sink.Texts(), QStringList{TCooperador::MensagemUltimoAdministrador});
}

}  // namespace
