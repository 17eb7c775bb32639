/*
 * Tests that the connection settings are written to and read from the settings file, and that the
 * connection form validates, confirms and cancels them. The fixture points the settings file at a
 * fresh temporary folder for each test. It also clears the logged user and puts back the global
 * dataset dialect afterwards, because loading a connection changes both. Tests save with
 * SaveConnectionToIni and read back with LoadConnectionFromIni, or write raw DB1–DB5 values with
 * WriteDb to set up older or damaged states. The form tests call CreateForm before Preenche, and
 * then Confirma or Cancel.
 */
#include "conexaoini.h"

#include "codifica.h"
#include "cofresegredos.h"
#include "cooperador.h"
#include "formlauncher.h"
#include "kovaini.h"
#include "kxbutton.h"
#include "kxcombobox.h"
#include "kxdataset.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxinifile.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "manconnection.h"
#include "runtimeinfo.h"
#include "testdatabase.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The file's mode bits as the system keeps them.
int ModeOf(const QString& path)
{
    // Zero-initialised so nothing stale is read when stat fails; the -1 result on failure can
    // never equal an expected mode such as 0600.
    struct stat info {};
    // Masking with 07777 keeps the permission bits plus the setuid, setgid and sticky bits and
    // drops the file-type bits, so a plain file created as 0600 compares equal to 0600.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Settings file in a folder of its own; the logged user blank (before login)
// and the program's dialect put back afterwards.
class ConexaoTest : public ::testing::Test {
protected:
    // m_dir already exists here because members are built with the fixture, so every test starts
    // with a settings path in an empty folder and no file on disk.
    void SetUp() override
    {
        TKovaIni::SetFileName(m_dir.filePath(QStringLiteral("kova.ini")));
        // A blank name means no one has logged in, which is the state in which loading takes the
        // user and password from the file.
        GetCooperador()->SetNome(QString());
        // LoadConnectionFromIni sets the global TKxDataSet::Dialect from the server kind, so the
        // value is kept here and restored in TearDown.
        m_dialect = TKxDataSet::Dialect;
    }
    void TearDown() override
    {
        // Clearing the file name stops later tests from writing into this test's folder, which
        // QTemporaryDir deletes when the fixture is destroyed.
        TKovaIni::SetFileName(QString());
        GetCooperador()->SetNome(QString());
        TKxDataSet::Dialect = m_dialect;
        // Tests that install a modal runner leave it set; resetting to null lets later dialogs run
        // their normal modal loop.
        KxSetModalRunner(nullptr);
    }
    QString Stored(const QString& key) const
    {
        // Reads the raw stored text of a key in the database section, giving an empty string when
        // the key or the file is missing.
        return TKxIniFile(TKovaIni::FileName()).ReadString(TKovaIni::SecaoDB, key, QString());
    }
    // Writes a raw value with no encoding or encryption, so tests can plant legacy, tampered or
    // blank entries.
    void WriteDb(const QString& key, const QString& stored)
    {
        TKxIniFile ini(TKovaIni::FileName());
        ini.WriteString(TKovaIni::SecaoDB, key, stored);
        // Flushes to disk so the fresh TKxIniFile opened by LoadConnectionFromIni sees the value.
        ini.UpdateFile();
    }

    QTemporaryDir m_dir;
    int m_dialect = 0;
};

TEST_F(ConexaoTest, SavedConnectionReadsBackAndNoValueIsInTheClear)
{
    TKxConnection saved;
    saved.SetServer(QStringLiteral("servidor.local"));
    saved.SetDataBase(QStringLiteral("/dados/empresa.fdb"));
    saved.SetUserName(QStringLiteral("KOVA"));
    saved.SetPassword(QStringLiteral("segredo"));
    SaveConnectionToIni(&saved);

    // The encoded form written for server, database, server kind and user consists of digits only,
    // so any plain letters in the file would fail this match.
    const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    for (const QString& key : {QStringLiteral("DB1"), QStringLiteral("DB2"), QStringLiteral("DB3"), QStringLiteral("DB5")})
        EXPECT_TRUE(digits.match(Stored(key)).hasMatch()) << key.toStdString();
    // The password is encrypted under the installation's key, beside the file.
    EXPECT_TRUE(Stored(QStringLiteral("DB4")).startsWith(TCofreSegredos::Prefixo));
    EXPECT_FALSE(Stored(QStringLiteral("DB4")).contains(QStringLiteral("segredo")));
    // The key file sits beside the settings file, in the same folder, and must be readable by its
    // owner only.
    EXPECT_EQ(TCofreSegredos::ArquivoChave(), m_dir.filePath(QStringLiteral("kova.chave")));
    EXPECT_EQ(ModeOf(TCofreSegredos::ArquivoChave()), 0600);
    // DB3 holds the server kind as its enum name in encoded form; the connection was given no
    // kind, so the default name is saved.
    EXPECT_EQ(Decodifica(Stored(QStringLiteral("DB3"))), QStringLiteral("KxConFireBiard"));

    TKxConnection read;
    LoadConnectionFromIni(&read);
    EXPECT_EQ(read.Server(), QStringLiteral("servidor.local"));
    EXPECT_EQ(read.DataBase(), QStringLiteral("/dados/empresa.fdb"));
    EXPECT_EQ(read.ServerType(), KxConFireBiard);
    EXPECT_EQ(read.UserName(), QStringLiteral("KOVA"));
    EXPECT_EQ(read.Password(), QStringLiteral("segredo"));
    // Reading a default-kind connection also sets the runtime dialect name and the dataset dialect
    // code: "IB6" and 20.
    EXPECT_EQ(RunTimeInfo()->GetERPInfo()->SysInfo->Dialeto, QStringLiteral("IB6"));
    EXPECT_EQ(TKxDataSet::Dialect, 20);
}

// Each save encrypts again with fresh randomness, so the ciphertext changes while the decrypted
// password stays the same.
TEST_F(ConexaoTest, TwoSavesDifferButReadTheSame)
{
    TKxConnection connection;
    connection.SetDataBase(QStringLiteral("/dados/empresa.fdb"));
    connection.SetPassword(QStringLiteral("segredo"));
    QStringList stored;
    // Eight saves make it very unlikely that every ciphertext comes out equal by chance.
    for (int i = 0; i < 8; ++i) {
        SaveConnectionToIni(&connection);
        stored << Stored(QStringLiteral("DB4"));
        // The second argument names the older stored form that Decifra accepts when the value
        // lacks the encryption prefix; a prefixed value is decrypted under the installation's key.
        EXPECT_EQ(TCofreSegredos::Decifra(stored.last(), TCofreSegredos::TFormaAntiga::Codificada),
                  QStringLiteral("segredo"));
    }
    // If every save produced the same text, one entry would remain and the next check would fail.
    stored.removeDuplicates();
    EXPECT_GT(stored.size(), 1);
}

TEST_F(ConexaoTest, WithoutFileTheEmbeddedDatabaseIsOpenedAsItsOwner)
{
    TKxConnection connection;
    // A value set before loading must be overwritten, to show that a missing file resets every
    // field rather than leaving it as it was.
    connection.SetServer(QStringLiteral("velho"));
    LoadConnectionFromIni(&connection);
    EXPECT_EQ(connection.Server(), QString());
    EXPECT_EQ(connection.DataBase(), TKovaIni::DefaultDatabasePath());
    EXPECT_EQ(connection.ServerType(), KxConFireBiard);
    // With no file, the connection opens the embedded database as SYSDBA with an empty password.
    EXPECT_EQ(connection.UserName(), QStringLiteral("SYSDBA"));
    EXPECT_EQ(connection.Password(), QString());
}

TEST_F(ConexaoTest, AfterLoginARereadKeepsTheUsersCredentials)
{
    TKxConnection saved;
    saved.SetServer(QStringLiteral("novo"));
    saved.SetDataBase(QStringLiteral("/dados/novo.fdb"));
    saved.SetUserName(QStringLiteral("INICIAL"));
    saved.SetPassword(QStringLiteral("inicial"));
    SaveConnectionToIni(&saved);

    TKxConnection connection;
    connection.SetUserName(QStringLiteral("JOAO"));
    connection.SetPassword(QStringLiteral("12345678"));
    // A non-blank logged user name marks the session as logged in, so the load keeps the user and
    // password already on the connection.
    GetCooperador()->SetNome(QStringLiteral("João"));
    LoadConnectionFromIni(&connection);
    // Server and database still come from the file, so only the credentials are kept.
    EXPECT_EQ(connection.Server(), QStringLiteral("novo"));
    EXPECT_EQ(connection.DataBase(), QStringLiteral("/dados/novo.fdb"));
    EXPECT_EQ(connection.UserName(), QStringLiteral("JOAO"));
    EXPECT_EQ(connection.Password(), QStringLiteral("12345678"));
}

TEST_F(ConexaoTest, ServerKindsAndTheirDialects)
{
    struct Case {
        QString Stored;  // plain name, encoded before writing
        TKxServerType Type;
        QString Dialeto;
        int Code;
    };
    // Each row gives the plain name stored in DB3, the kind it must load as, and the dialect name
    // and code it must set. The blank row shows that a missing kind falls back to the default kind
    // with dialect code 20.
    const Case cases[] = {
        {QStringLiteral("KxConFireBiard"), KxConFireBiard, QStringLiteral("IB6"), 20},
        {QStringLiteral("KxConSQLServer"), KxConSQLServer, QStringLiteral("SQL2000"), 10},
        {QStringLiteral("KxConOracle"), KxConOracle, QStringLiteral("ORACLE"), 30},
        {QString(), KxConFireBiard, QStringLiteral("IB6"), 20},
    };
    for (const Case& c : cases) {
        // A blank kind is written as an empty value rather than as the encoding of an empty
        // string, so the fallback path is the one exercised.
        WriteDb(QStringLiteral("DB3"), c.Stored.isEmpty() ? QString() : Codifica(c.Stored));
        TKxConnection connection;
        LoadConnectionFromIni(&connection);
        EXPECT_EQ(connection.ServerType(), c.Type) << c.Stored.toStdString();
        EXPECT_EQ(RunTimeInfo()->GetERPInfo()->SysInfo->Dialeto, c.Dialeto);
        EXPECT_EQ(TKxDataSet::Dialect, c.Code);
        TKxServerType back;
        // The name and kind round trip is checked only for real kinds; the blank row has no name
        // to map back.
        if (!c.Stored.isEmpty()) {
            ASSERT_TRUE(KxServerTypeFromName(KxServerTypeName(c.Type), back));
            EXPECT_EQ(back, c.Type);
        }
    }
}

// A password saved in the encoded form before the secret store is read once
// and rewritten encrypted. One another installation's key closed is never
// replayed as something else: a server's login is told to type it again.
TEST_F(ConexaoTest, EncodedPasswordIsRewrittenAndAnotherKeysIsAskedAgain)
{
    // A non-blank server marks a remote server, which needs a password, so the unreadable-password
    // warning below applies.
    WriteDb(QStringLiteral("DB1"), Codifica(QStringLiteral("servidor")));
    // DB4 in the older encoded form, without the encryption prefix, as written before the secret
    // store existed.
    WriteDb(QStringLiteral("DB4"), Codifica(QStringLiteral("antiga")));
    TKxScriptedMessageSink sink;
    TKxConnection connection;
    LoadConnectionFromIni(&connection);
    EXPECT_EQ(connection.Password(), QStringLiteral("antiga"));
    const QString cifrada = Stored(QStringLiteral("DB4"));
    EXPECT_TRUE(cifrada.startsWith(TCofreSegredos::Prefixo));
    EXPECT_EQ(TCofreSegredos::Decifra(cifrada, TCofreSegredos::TFormaAntiga::Codificada), QStringLiteral("antiga"));
    EXPECT_EQ(ModeOf(TCofreSegredos::ArquivoChave()), 0600);
    // The rewrite from the older form happens quietly, with no message to the user.
    EXPECT_EQ(sink.Count(), 0);

    // Removing the key file and preparing a new one leaves the stored ciphertext under a key that
    // no longer exists.
    QFile::remove(TCofreSegredos::ArquivoChave());
    ASSERT_TRUE(TCofreSegredos::PreparaChave());
    TKxConnection outra;
    // The connection starts with a password that must be cleared, to show that an unreadable value
    // gives an empty password rather than keeping the old one or returning garbage.
    outra.SetPassword(QStringLiteral("lixo"));
    LoadConnectionFromIni(&outra);
    EXPECT_EQ(outra.Password(), QString());
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_TRUE(sink.Last().Text.contains(QStringLiteral("senha da conexão com o banco de dados"))) << sink.Last().Text.toStdString();
    // The unreadable value is left untouched in the file, so it is not lost or overwritten with an
    // empty one.
    EXPECT_EQ(Stored(QStringLiteral("DB4")), cifrada);

    // The embedded engine needs no password: nothing to say there.
    WriteDb(QStringLiteral("DB1"), QString());
    // With a blank server the engine is the embedded one, and no message is added even though DB4
    // is still unreadable.
    LoadConnectionFromIni(&outra);
    EXPECT_EQ(sink.Count(), 1);
}

TEST_F(ConexaoTest, TamperedValueReadsAsTheWarningText)
{
    QString stored = Codifica(QStringLiteral("servidor"));
    // Swaps the character at index 4 between '1' and '2', so the stored value is still all digits
    // but no longer matches what was encoded. Decoding then yields the warning text
    // KxTextoModificado instead of a server name.
    stored[4] = stored.at(4) == QLatin1Char('1') ? QLatin1Char('2') : QLatin1Char('1');
    WriteDb(QStringLiteral("DB1"), stored);
    TKxConnection connection;
    LoadConnectionFromIni(&connection);
    EXPECT_EQ(connection.Server(), KxTextoModificado);
}

// The form on a connection, filled as its show does.
class ConnectionFormTest : public ConexaoTest {
protected:
    // The base SetUp must run first so that the settings path and the blank login are in place
    // before the form reads them.
    void SetUp() override
    {
        ConexaoTest::SetUp();
        m_form.SetConnection(&m_connection);
        m_form.CreateForm();
        m_form.Preenche();
    }
    // Each setText updates the form's button state, so a test can check btTeste and btOk right
    // after filling.
    void Fill(const QString& server, const QString& database, const QString& user, const QString& password)
    {
        m_form.Server->setText(server);
        m_form.DataBase->setText(database);
        m_form.UserName->setText(user);
        m_form.Password->setText(password);
    }
    TKxConnection m_connection;
    TmanConnection m_form;
};

TEST_F(ConnectionFormTest, ShowsTheConnectionAndTheBuild)
{
    TKxConnection connection;
    connection.SetServerType(KxConOracle);
    connection.SetServer(QStringLiteral("srv"));
    connection.SetDataBase(QStringLiteral("base"));
    connection.SetUserName(QStringLiteral("u"));
    connection.SetPassword(QStringLiteral("p"));
    TmanConnection form;
    form.SetConnection(&connection);
    form.CreateForm();
    form.Preenche();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Configuração de Conexão."));
    // KxConOracle is the third of the three kinds in the combo, at index 2.
    EXPECT_EQ(form.ServerType->currentIndex(), 2);
    EXPECT_EQ(form.ServerType->count(), 3);
    EXPECT_EQ(form.ServerType->itemText(0), QStringLiteral("Firebird "));
    EXPECT_EQ(form.Server->text(), QStringLiteral("srv"));
    EXPECT_EQ(form.Password->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(form.Build->text().startsWith(QStringLiteral("Build ")));
    EXPECT_TRUE(form.Build->text().endsWith(QStringLiteral(" - NF-e 4.00")));
}

TEST_F(ConnectionFormTest, TestAndOkNeedWhatTheConnectionNeeds)
{
    struct Case {
        const char* server;
        const char* database;
        const char* user;
        const char* password;
        bool enabled;
    };
    // A blank server means the embedded engine, which needs a database and a user but no password.
    // A server needs all four fields. Whitespace-only values count as blank: in the last row the
    // server reads as embedded, but the user " " is blank, so both buttons stay disabled.
    const Case cases[] = {
        {"srv", "base", "", "", false},     // only server and database
        {"srv", "base", "u", "", false},    // a server needs a password
        {"srv", "base", "u", "p", true},
        {"", "base", "SYSDBA", "", true},   // the embedded engine asks none
        {"", "", "SYSDBA", "p", false},
        {" ", "base", " ", "p", false},
    };
    for (const Case& c : cases) {
        Fill(QString::fromUtf8(c.server), QString::fromUtf8(c.database), QString::fromUtf8(c.user),
             QString::fromUtf8(c.password));
        EXPECT_EQ(m_form.btTeste->isEnabled(), c.enabled) << c.server << "|" << c.database << "|" << c.user;
        EXPECT_EQ(m_form.btOk->isEnabled(), c.enabled);
    }
}

// The form opens before anyone logged in: the stored password is never shown,
// a blank field keeps it, and it goes nowhere but to the server and user it
// belongs to.
TEST_F(ConexaoTest, StoredPasswordIsNeverShownAndBlankKeepsIt)
{
    struct Case {
        const char* server;
        const char* user;
        const char* typed;
        bool enabled;
        const char* saved;
    };
    // The connection always holds server "srv", user SYSDBA and the stored password. A blank field
    // keeps that password only when the trimmed server and the user match. The user match ignores
    // case ("sysdba"), and a whitespace-only password counts as blank. Another server or user with
    // a blank password disables OK, and a blank server saves an empty password.
    const Case cases[] = {
        {"srv", "sysdba", "", true, "segredo"},
        {"srv", "SYSDBA", "", true, "segredo"},
        {" srv ", "SYSDBA", "  ", true, "segredo"},
        {"srv", "SYSDBA", "nova", true, "nova"},
        {"outro", "SYSDBA", "", false, ""},   // never sent to another server
        {"outro", "SYSDBA", "nova", true, "nova"},
        {"srv", "JOAO", "", false, ""},
        {"", "SYSDBA", "", true, ""},         // the embedded engine needs none
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.server) + "|" + c.user + "|" + c.typed;
        // A fresh connection and form for each row, so no row sees another row's confirmed
        // password.
        TKxConnection connection;
        connection.SetServer(QStringLiteral("srv"));
        connection.SetDataBase(QStringLiteral("base"));
        connection.SetUserName(QStringLiteral("SYSDBA"));
        connection.SetPassword(QStringLiteral("segredo"));
        TmanConnection form;
        form.SetConnection(&connection);
        form.CreateForm();
        form.Preenche();
        // The stored password is never copied into the field, even though the connection holds
        // one.
        EXPECT_EQ(form.Password->text(), QString()) << name;
        EXPECT_EQ(form.UserName->text(), QStringLiteral("SYSDBA"));
        EXPECT_TRUE(form.btOk->isEnabled());

        form.Server->setText(QString::fromUtf8(c.server));
        form.UserName->setText(QString::fromUtf8(c.user));
        form.Password->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(form.btTeste->isEnabled(), c.enabled) << name;
        EXPECT_EQ(form.btOk->isEnabled(), c.enabled) << name;
        if (!c.enabled)
            continue;
        // Confirma writes the password both to the connection and to DB4, and DB4 must decrypt to
        // the same value.
        form.Confirma();
        EXPECT_EQ(connection.Password(), QString::fromUtf8(c.saved)) << name;
        EXPECT_EQ(TCofreSegredos::Decifra(Stored(QStringLiteral("DB4")), TCofreSegredos::TFormaAntiga::Codificada),
                  QString::fromUtf8(c.saved))
            << name;
    }
}

TEST_F(ConnectionFormTest, OkWithBlankServerKeepsTheEmbeddedEngine)
{
    // Whitespace around the server and the database is trimmed, so a server of spaces is saved as
    // blank and the engine stays embedded.
    Fill(QStringLiteral("  "), QStringLiteral(" /dados/kova.fdb "), QStringLiteral("SYSDBA"), QStringLiteral("x"));
    m_form.ServerType->setCurrentIndex(0);
    m_form.Confirma();
    EXPECT_EQ(m_form.result(), QDialog::Accepted);
    EXPECT_EQ(m_connection.Server(), QString());
    EXPECT_EQ(m_connection.DataBase(), QStringLiteral("/dados/kova.fdb"));
    EXPECT_EQ(Decodifica(Stored(QStringLiteral("DB1"))), QString());
    EXPECT_EQ(Decodifica(Stored(QStringLiteral("DB2"))), QStringLiteral("/dados/kova.fdb"));
    // The settings file written by Confirma is readable by its owner only.
    EXPECT_EQ(ModeOf(TKovaIni::FileName()), 0600);
}

TEST_F(ConnectionFormTest, CancelChangesNothing)
{
    Fill(QStringLiteral("srv"), QStringLiteral("base"), QStringLiteral("u"), QStringLiteral("p"));
    // Cancelling clears nothing on the connection and writes no settings file at all.
    m_form.btCance->click();
    EXPECT_EQ(m_form.result(), QDialog::Rejected);
    EXPECT_EQ(m_connection.Server(), QString());
    EXPECT_FALSE(QFile::exists(TKovaIni::FileName()));
}

TEST_F(ConnectionFormTest, TestReportsTheConnection)
{
    TKxTestDatabase database;
    // A real test database with the embedded engine and SYSDBA, which needs no password, so the
    // test must succeed.
    Fill(QString(), database.Path(), QStringLiteral("SYSDBA"), QString());
    TKxScriptedMessageSink sink;
    m_form.btTeste->click();
    EXPECT_EQ(sink.Texts(), QStringList({QStringLiteral("Conexão efetuada com sucesso!")}));

    // The driver's own message for a database that is not there.
    sink.Clear();
    Fill(QString(), m_dir.filePath(QStringLiteral("nada.fdb")), QStringLiteral("SYSDBA"), QString());
    // Testa itself throws on failure; the button handler catches the exception and shows its
    // message.
    EXPECT_THROW(m_form.Testa(), EKxError);
    m_form.btTeste->click();
    ASSERT_EQ(sink.Count(), 1);
    // The message shown is the driver's own text rather than the generic failure string.
    EXPECT_NE(sink.Last().Text, QStringLiteral("Falha na Conexão!"));
    // A failed test must not create the database file as a side effect.
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("nada.fdb"))));
}

TEST_F(ConexaoTest, FinalizarAsksTheProgramToEnd)
{
    TKxConnection connection;
    // The runner replaces the dialog's modal loop; it presses the form's exit button and returns
    // the result that button left.
    KxSetModalRunner([](QDialog* dialog) {
        auto* form = qobject_cast<TmanConnection*>(dialog);
        EXPECT_NE(form, nullptr);
        form->KxButton1->click();
        return dialog->result();
    });
    // Exiting from the form makes ShowConnectionForm return false, which tells the caller to end
    // the program.
    EXPECT_FALSE(ShowConnectionForm(&connection));
    KxSetModalRunner([](QDialog* dialog) {
        qobject_cast<TmanConnection*>(dialog)->btCance->click();
        return dialog->result();
    });
    // Cancelling returns true, so the program goes on with the connection as it was.
    EXPECT_TRUE(ShowConnectionForm(&connection));
}

}  // namespace
