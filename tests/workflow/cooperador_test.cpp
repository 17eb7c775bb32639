/*
 * Tests TCooperador, the user record behind the login. Without a database, it checks PBKDF2-SHA256
 * password hashes, where case and surrounding blanks are ignored and old Codifica values are still
 * accepted, along with login and name normalisation and the server-password derivation from an
 * encoded password and a salt. CooperadorDb validates logins against a fresh test database,
 * including the admin account, whose password must be set by a logged administrator, and the
 * shipped administrator, who must change his password. CooperadorServidor runs only when
 * KOVA_TEST_SERVER is set; it creates and drops its own database and server logins to follow a
 * user's server login through saves, logins and password changes. Tests that replace
 * TShellSettings::Source reset it to nullptr before ending.
 */
#include "codifica.h"
#include "cooperador.h"
#include "kxibsecurity.h"
#include "shellsettings.h"

#include "fbdatabase.h"
#include "fbstatement.h"
#include "kxconnection.h"
#include "kxdatautils.h"
#include "kxexception.h"
#include "kxschema.h"
#include "testdatabase.h"

#include <QRegularExpression>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// --- the stored password: hash and check, without a database

TEST(CooperadorSenha, HashChecksRightWrongAndCase)
{
    // The stored form carries its scheme prefix and never the typed text in any case.
    const QString stored = TCooperador::HashSenha(QStringLiteral("Segredo1"));
    EXPECT_TRUE(stored.startsWith(QStringLiteral("PBKDF2-SHA256$")));
    EXPECT_LE(stored.size(), 200);  // WFCOOPERADOR.SENHA
    EXPECT_FALSE(stored.contains(QStringLiteral("Segredo1"), Qt::CaseInsensitive));

    // Matching ignores case and leading or trailing blanks. An empty entry, a shorter one and a
    // longer one all fail.
    struct Caso {
        const char* typed;
        bool ok;
    } casos[] = {
        {"Segredo1", true}, {"SEGREDO1", true}, {"segredo1", true}, {"  Segredo1 ", true},
        {"Segredo2", false}, {"Segredo", false}, {"", false}, {"Segredo1x", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TCooperador::ConfereSenha(QString::fromUtf8(c.typed), stored), c.ok) << c.typed;
}

TEST(CooperadorSenha, EachHashHasItsOwnSalt)
{
    // Two hashes of the same password differ, which shows a fresh salt per call; each still checks
    // in either case.
    const QString a = TCooperador::HashSenha(QStringLiteral("igual"));
    const QString b = TCooperador::HashSenha(QStringLiteral("igual"));
    EXPECT_NE(a, b);
    EXPECT_TRUE(TCooperador::ConfereSenha(QStringLiteral("IGUAL"), a));
    EXPECT_TRUE(TCooperador::ConfereSenha(QStringLiteral("igual"), b));
}

TEST(CooperadorSenha, AccentedPasswordsCompareWithoutCase)
{
    // Case folding reaches accented letters, so Ç matches ç, but accents are not stripped:
    // "coracao" fails.
    const QString stored = TCooperador::HashSenha(QStringLiteral("coração"));
    EXPECT_TRUE(TCooperador::ConfereSenha(QStringLiteral("CORAÇÃO"), stored));
    EXPECT_FALSE(TCooperador::ConfereSenha(QStringLiteral("coracao"), stored));
}

TEST(CooperadorSenha, BrokenOrEmptyStoredValuesNeverMatch)
{
    // An empty value, a bare prefix, a non-numeric iteration field and a well-formed value whose
    // hash does not match must all reject the empty password.
    for (const QString& stored : {QString(), QStringLiteral("PBKDF2-SHA256$"), QStringLiteral("PBKDF2-SHA256$abc$x$y"),
                                  QStringLiteral("PBKDF2-SHA256$1000$c2FsdA==$aGFzaA==")})
        EXPECT_FALSE(TCooperador::ConfereSenha(QStringLiteral(""), stored)) << stored.toStdString();
}

TEST(CooperadorSenha, OldEncodedValueStillChecks)
{
    // Values kept by Codifica before hashing existed are still checked, and case is ignored there
    // too.
    const QString stored = Codifica(QStringLiteral("Antiga"));
    EXPECT_TRUE(TCooperador::ConfereSenha(QStringLiteral("ANTIGA"), stored));
    EXPECT_FALSE(TCooperador::ConfereSenha(QStringLiteral("outra"), stored));
}

// The decoder answers a fixed warning text for a value that fails its check;
// typed as the password, that text must not open the account.
TEST(CooperadorSenha, UndecodableStoredValueMatchesNothing)
{
    // The first change of one digit that the check catches.
    const QString original = Codifica(QStringLiteral("Antiga"));
    QString tampered;
    // Each digit is shifted by 5 modulo 10 (3 becomes 8, 7 becomes 2) until Decodifica reports
    // KxTextoModificado; the loop stops at the first such candidate.
    for (int i = 0; i < original.size() && tampered.isEmpty(); ++i) {
        QString candidate = original;
        candidate[i] = QChar('0' + (original.at(i).digitValue() + 5) % 10);
        if (Decodifica(candidate) == KxTextoModificado)
            tampered = candidate;
    }
    ASSERT_FALSE(tampered.isEmpty());
    // Besides the tampered value, two short digit strings are tried against the warning text in
    // both cases, the real password, the blank default and an empty entry.
    for (const QString& stored : {tampered, QStringLiteral("000000000"), QStringLiteral("123")}) {
        for (const QString& typed : {KxTextoModificado, KxTextoModificado.toUpper(), QStringLiteral("Antiga"),
                                     QStringLiteral("quetzo"), QString()})
            EXPECT_FALSE(TCooperador::ConfereSenha(typed, stored)) << stored.toStdString() << " / " << typed.toStdString();
    }
}

TEST(CooperadorSenha, ServerPasswordComesFromTheWholePasswordAndTheSalt)
{
    // Two salts drawn in a row must differ, or the same-salt cases below would prove nothing.
    const QString sal = TCooperador::NovoSalBanco();
    const QString outroSal = TCooperador::NovoSalBanco();
    ASSERT_NE(sal, outroSal);
    // The server password is derived from the Codifica form of the password, the same input the
    // login path uses.
    const auto banco = [](const char* senha, const QString& salt) {
        return TCooperador::SenhaBanco(Codifica(QString::fromUtf8(senha)), salt);
    };
    const QString kova = banco("kova", sal);

    // Printable, and short enough for a server login's password.
    static const QRegularExpression printable(QStringLiteral("^[A-Za-z0-9_-]{32}$"));
    EXPECT_TRUE(printable.match(kova).hasMatch()) << kova.toStdString();
    EXPECT_FALSE(kova.contains(QStringLiteral("kova"), Qt::CaseInsensitive));

    struct Caso {
        const char* senha;
        bool sameSalt;
        bool igual;
    } casos[] = {
        {"kova", true, true},            // the same on every call, whatever the encoding drew
        {"KOVA", true, true},            // case is ignored, as in the login
        {" kova ", true, true},          // so are the blanks around it
        {"kovaXYZ!2024", true, false},   // sharing the first four characters is not enough
        {"kovb", true, false},
        {"kova", false, false},          // another user's salt gives another password
    };
    // Every case is compared with kova, derived once with the first salt.
    for (const Caso& c : casos)
        EXPECT_EQ(banco(c.senha, c.sameSalt ? sal : outroSal) == kova, c.igual) << c.senha << " " << c.sameSalt;

    // Without a salt there is nothing to derive it from.
    EXPECT_THROW(banco("kova", QString()), EKxError);
    // A four-character salt is refused as well.
    EXPECT_THROW(banco("kova", QStringLiteral("YWJj")), EKxError);
}

TEST(CooperadorLogin, LoginAndNameAreNormalised)
{
    TCooperador user;
    // SetLogin removes every blank and upper-cases the result. SetNome only trims the ends and
    // upper-cases, keeping inner blanks and accents.
    user.SetLogin(QStringLiteral(" jo ao da silva "));
    EXPECT_EQ(user.Login(), QStringLiteral("JOAODASILVA"));
    user.SetLogin(QStringLiteral("admin"));
    EXPECT_EQ(user.Login(), QStringLiteral("ADMIN"));
    user.SetNome(QStringLiteral("  Maria José "));
    EXPECT_EQ(user.Nome(), QStringLiteral("MARIA JOSÉ"));
}

TEST(CooperadorLogin, BlankPasswordIsTheDefaultSetting)
{
    TCooperador user;
    // A blank password is replaced by the default "quetzo", or by whatever the settings give for
    // ChaveSenhaPadrao, and Senha() holds it in encoded form.
    user.SetSenha(QStringLiteral("   "));
    EXPECT_EQ(Decodifica(user.Senha()), QStringLiteral("quetzo"));
    TShellSettings::Source = [](const QString& key) {
        return key == TShellSettings::ChaveSenhaPadrao ? QStringLiteral("outra") : QString();
    };
    user.SetSenha(QString());
    EXPECT_EQ(Decodifica(user.Senha()), QStringLiteral("outra"));
    // Reset so later tests read no injected setting.
    TShellSettings::Source = nullptr;
}

TEST(CooperadorSeguranca, UserStatementsQuoteThePasswordAndCheckTheName)
{
    TKxIBSecurity security;
    security.UserName = QStringLiteral("JOAO");
    security.Password = QStringLiteral("a'b");
    // The quote inside the password is doubled, while a user name that is not a plain identifier
    // makes the statement throw.
    EXPECT_EQ(security.UserStatement(QStringLiteral("CREATE")), QStringLiteral("CREATE USER JOAO PASSWORD 'a''b'"));
    security.UserName = QStringLiteral("X; DROP TABLE T");
    EXPECT_THROW(security.UserStatement(QStringLiteral("ALTER")), EKxError);
}

// --- logins against a fresh database

class CooperadorDb : public ::testing::Test {
protected:
    // A user saved through the class itself; with a company through a cell when asked.
    void NovoUsuario(int id, const QString& login, const QString& senha, const QString& status, bool comEmpresa)
    {
        // Saved through Salva so the real hashing path runs. With comEmpresa, a cell with the same
        // id is linked to company 1 and to the user.
        TCooperador user;
        user.SetId(id);
        user.SetLogin(login);
        user.SetNome(login);
        user.SetStatus(status);
        user.SetSenha(senha);
        user.Salva();
        if (comEmpresa) {
            const QString n = QString::number(id);
            db.Execute({QStringLiteral("INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (%1, 'Célula')").arg(n),
                        QStringLiteral("INSERT INTO WFCELULAEMPRESA (PK_CELULAEMPRESA, FK_CELULA, FK_EMPRESA) "
                                       "VALUES (%1, %1, 1)")
                            .arg(n),
                        QStringLiteral("INSERT INTO WFCELULACOOPERADOR (PK_CelulaCooperador, FK_Celula, FK_Cooperador) "
                                       "VALUES (%1, %1, %1)")
                            .arg(n)});
        }
    }

    // Sets login and password on the given object and returns ValidaLogin; a refusal may come back
    // as false or as an EKxError.
    static bool Valida(TCooperador& user, const QString& login, const QString& senha)
    {
        user.SetLogin(login);
        user.SetSenha(senha);
        return user.ValidaLogin();
    }

    TKxTestDatabase db;
};

TEST_F(CooperadorDb, ValidLoginLoadsTheUser)
{
    NovoUsuario(1001, QStringLiteral("joao"), QStringLiteral("Segredo"), QStringLiteral("0"), true);
    // Sets the MDI and mail columns directly, so the test can check that login loads them.
    db.Execute({QStringLiteral("UPDATE WFCOOPERADOR SET UTILIZARMDI = '1', EMAIL = 'j@x.com', MAILHOST = 'smtp.x', "
                               "MAILPORT = '587', MAILAUTENTIC = '1' WHERE PK_COOPERADOR = 1001")});
    // Recorded to show that the validation does not move this connection to the user's own login.
    const QString owner = db.Connection()->UserName();
    TCooperador user;
    // Inner blanks in the login and the case of the password are both ignored.
    ASSERT_TRUE(Valida(user, QStringLiteral("Jo Ao"), QStringLiteral("sEGREDO")));
    EXPECT_EQ(user.Id(), 1001);
    EXPECT_EQ(user.Nome(), QStringLiteral("JOAO"));
    EXPECT_FALSE(user.IsAdmin());
    EXPECT_FALSE(user.AdminLogin());
    EXPECT_TRUE(user.UtilizarMDI());
    EXPECT_EQ(user.Email(), QStringLiteral("j@x.com"));
    EXPECT_EQ(user.MailPort(), QStringLiteral("587"));
    EXPECT_TRUE(user.MailAutentic());
    // The cells are those made by NovoUsuario, keyed by the user id.
    EXPECT_EQ(user.GetCelulas(), QList<int>{1001});
    // The embedded connection stays on the database owner.
    EXPECT_EQ(db.Connection()->UserName(), owner);
}

TEST_F(CooperadorDb, StoredPasswordIsAHashNotTheText)
{
    NovoUsuario(1001, QStringLiteral("joao"), QStringLiteral("Segredo"), QStringLiteral("0"), true);
    // Reads the raw SENHA column to check what was written, not what the class reports.
    const QString stored = GetSQLValue(nullptr, QStringLiteral("WFCOOPERADOR"), QStringLiteral("SENHA"),
                                       QStringLiteral("WHERE PK_COOPERADOR = 1001"))
                               .toString();
    EXPECT_TRUE(stored.startsWith(QStringLiteral("PBKDF2-SHA256$")));
    EXPECT_TRUE(TCooperador::ConfereSenha(QStringLiteral("segredo"), stored));
}

TEST_F(CooperadorDb, RefusedLogins)
{
    NovoUsuario(1001, QStringLiteral("ativo"), QStringLiteral("certa"), QStringLiteral("0"), true);
    NovoUsuario(1002, QStringLiteral("inativo"), QStringLiteral("certa"), QStringLiteral("1"), true);
    struct Caso {
        const char* login;
        const char* senha;
    } casos[] = {{"ativo", "errada"}, {"ativo", ""}, {"inativo", "certa"}, {"ninguem", "certa"}};
    for (const Caso& c : casos) {
        TCooperador user;
        EXPECT_FALSE(Valida(user, QString::fromUtf8(c.login), QString::fromUtf8(c.senha))) << c.login;
    }
}

TEST_F(CooperadorDb, UserWithoutCompanyIsRefusedWithTheMessage)
{
    NovoUsuario(1001, QStringLiteral("semempresa"), QStringLiteral("certa"), QStringLiteral("0"), false);
    TCooperador user;
    try {
        Valida(user, QStringLiteral("semempresa"), QStringLiteral("certa"));
        FAIL() << "sem exceção";
    } catch (const EKxError& error) {
        // The message is compared whole, including its leading '-'.
        EXPECT_EQ(error.Message(), QStringLiteral("-Colaborador não está em uma célula ou a célula do colaborador não "
                                                  "tem Empresas relacionadas a mesma!"));
    }
    // An administrator row needs no company.
    NovoUsuario(1002, QStringLiteral("chefe"), QStringLiteral("certa"), QStringLiteral("2"), false);
    // Status "2" marks an administrator row, which logs in without a company; AdminLogin stays
    // false because this is not the admin account.
    TCooperador chefe;
    EXPECT_TRUE(Valida(chefe, QStringLiteral("chefe"), QStringLiteral("certa")));
    EXPECT_TRUE(chefe.IsAdmin());
    EXPECT_FALSE(chefe.AdminLogin());
}

TEST_F(CooperadorDb, BlankPasswordLogsInBlankOrWithTheDefault)
{
    // A user saved with a blank password gets the default, so both an empty entry and "quetzo" log
    // in, but nothing else does.
    NovoUsuario(1001, QStringLiteral("novo"), QString(), QStringLiteral("0"), true);
    TCooperador a, b, c;
    EXPECT_TRUE(Valida(a, QStringLiteral("novo"), QString()));
    EXPECT_TRUE(Valida(b, QStringLiteral("novo"), QStringLiteral("quetzo")));
    EXPECT_FALSE(Valida(c, QStringLiteral("novo"), QStringLiteral("outra")));
}

TEST_F(CooperadorDb, AdminLoginIsRefusedUntilAnAdministratorSetsItsPassword)
{
    // Returns true only when validation throws MensagemSenhaAdminNaoDefinida; a plain false, or
    // any other message, counts as not refused that way.
    const auto refused = [this](const QString& senha) {
        TCooperador admin;
        try {
            Valida(admin, QStringLiteral("admin"), senha);
        } catch (const EKxError& error) {
            EXPECT_TRUE(error.Message().startsWith(QLatin1Char('-'))) << error.Message().toStdString();
            EXPECT_FALSE(admin.AdminLogin());
            return error.Message() == TCooperador::MensagemSenhaAdminNaoDefinida;
        }
        return false;
    };
    // Nothing built in, and nothing the old settings held opens it.
    TShellSettings::Source = [](const QString&) { return QStringLiteral("vortexlid"); };
    // Even with every setting answering "vortexlid", none of these entries opens the admin
    // account.
    for (const char* senha : {"vortexlid", "", "quetzo", "qualquer"})
        EXPECT_TRUE(refused(QString::fromUtf8(senha))) << senha;
    TShellSettings::Source = nullptr;
    EXPECT_FALSE(TCooperador::SenhaAdminDefinida());

    // Only a logged administrator sets it.
    TCooperador* logged = GetCooperador();
    logged->SetAdminLogin(false);
    logged->SetStatus(QStringLiteral("0"));
    EXPECT_THROW(TCooperador::DefineSenhaAdmin(QStringLiteral("Nova#1")), EKxError);
    logged->SetStatus(QStringLiteral("2"));
    EXPECT_THROW(TCooperador::DefineSenhaAdmin(QStringLiteral("  ")), EKxError);
    EXPECT_FALSE(TCooperador::SenhaAdminDefinida());
    TCooperador::DefineSenhaAdmin(QStringLiteral("Nova#1"));
    // The status is cleared so that later session code sees no administrator logged in.
    logged->SetStatus(QString());
    EXPECT_TRUE(TCooperador::SenhaAdminDefinida());

    // Kept as a hash, not as the text.
    const QString stored = GetSQLValue(nullptr, QStringLiteral("RIRERERERO"), QStringLiteral("CONFIG"),
                                       QStringLiteral("WHERE PK_CONFIG = 'SENHAADMIN'"))
                               .toString();
    // Kept in the SENHAADMIN row of RIRERERERO.CONFIG; the test checks that it contains the hash
    // prefix, not that it starts with it.
    EXPECT_TRUE(stored.contains(QStringLiteral("PBKDF2-SHA256$")));
    EXPECT_FALSE(stored.contains(QStringLiteral("Nova#1"), Qt::CaseInsensitive));

    TCooperador wrong;
    // The value the old settings held no longer opens the account once the password is set.
    EXPECT_FALSE(Valida(wrong, QStringLiteral("admin"), QStringLiteral("vortexlid")));
    TCooperador admin;
    ASSERT_TRUE(Valida(admin, QStringLiteral("ADMIN"), QStringLiteral("nova#1")));
    // The admin account loads with id -1 and both administrator flags set, and it is not asked to
    // change its password.
    EXPECT_EQ(admin.Id(), -1);
    EXPECT_EQ(admin.Nome(), QStringLiteral("ADMIN"));
    EXPECT_TRUE(admin.IsAdmin());
    EXPECT_TRUE(admin.AdminLogin());
    EXPECT_FALSE(admin.TrocarSenha());
}

TEST_F(CooperadorDb, ShippedAdministratorMustChangeHisPassword)
{
    TCooperador first;
    // The shipped account opens with "kova" and is flagged to change its password. AlteraSenha
    // refuses the same password with blank or case differences.
    ASSERT_TRUE(Valida(first, QStringLiteral("administrador"), QStringLiteral("kova")));
    EXPECT_TRUE(first.TrocarSenha());
    // Keeping the known password is no change.
    for (const char* same : {"kova", " KOVA "})
        EXPECT_THROW(first.AlteraSenha(QString::fromUtf8(same)), EKxError) << same;
    TCooperador still;
    // A refused change leaves the old password working and the flag still set.
    ASSERT_TRUE(Valida(still, QStringLiteral("administrador"), QStringLiteral("kova")));
    EXPECT_TRUE(still.TrocarSenha());

    first.AlteraSenha(QStringLiteral("Propria#1"));
    EXPECT_FALSE(first.TrocarSenha());
    TCooperador old, renewed;
    // After a real change, the old password fails and the new one, in other case, opens without
    // the flag.
    EXPECT_FALSE(Valida(old, QStringLiteral("administrador"), QStringLiteral("kova")));
    ASSERT_TRUE(Valida(renewed, QStringLiteral("administrador"), QStringLiteral("propria#1")));
    EXPECT_FALSE(renewed.TrocarSenha());
}

TEST_F(CooperadorDb, ReplicationUserIsRefusedWithAMessage)
{
    TCooperador user;
    // The replication login throws instead of just returning false.
    EXPECT_THROW(Valida(user, QStringLiteral("replicador"), QStringLiteral("x")), EKxError);
}

TEST_F(CooperadorDb, PasswordChangeRefusesBlankAndTakesTheNewOne)
{
    NovoUsuario(1001, QStringLiteral("troca"), QStringLiteral("velha"), QStringLiteral("0"), true);
    TCooperador user;
    ASSERT_TRUE(Valida(user, QStringLiteral("troca"), QStringLiteral("velha")));
    // A blank new password throws, and the next login shows the old one still works.
    EXPECT_THROW(user.AlteraSenha(QStringLiteral("  ")), EKxError);
    TCooperador stillOld;
    EXPECT_TRUE(Valida(stillOld, QStringLiteral("troca"), QStringLiteral("velha")));

    user.AlteraSenha(QStringLiteral("Nova"));
    TCooperador old, renewed;
    EXPECT_FALSE(Valida(old, QStringLiteral("troca"), QStringLiteral("velha")));
    EXPECT_TRUE(Valida(renewed, QStringLiteral("troca"), QStringLiteral("NOVA")));
}

TEST_F(CooperadorDb, SaveKeepsTheHashWhenThePasswordIsNotChanged)
{
    // Carrega then Salva without SetSenha must keep the stored hash. GetIdByLogin and Existe
    // normalise the login they are given.
    NovoUsuario(1001, QStringLiteral("edita"), QStringLiteral("fica"), QStringLiteral("0"), true);
    TCooperador user;
    user.SetId(1001);
    user.Carrega();
    user.SetNome(QStringLiteral("Outro Nome"));
    user.Salva();
    EXPECT_EQ(TCooperador::GetIdByLogin(QStringLiteral(" edita ")), 1001);
    EXPECT_TRUE(TCooperador::Existe(QStringLiteral("EDITA")));
    EXPECT_FALSE(TCooperador::Existe(QStringLiteral("nada")));
    TCooperador check;
    ASSERT_TRUE(Valida(check, QStringLiteral("edita"), QStringLiteral("fica")));
    EXPECT_EQ(check.Nome(), QStringLiteral("OUTRO NOME"));
}

// --- server logins

// Keeping the users' server logins needs the server administrator's password:
// without it (no built-in one) the program says where to set it.
TEST(CooperadorSeguranca, ServerLoginsNeedTheAdministratorsPasswordSet)
{
    // The default connection is cleared before and after, so the stack object is never left as the
    // default.
    TKxConnection::SetDefault(nullptr);
    {
        TKxConnection connection;  // never opened
        TKxConnection::SetDefault(&connection);
        connection.SetServer(QStringLiteral("127.0.0.1/1"));
        connection.SetDataBase(QStringLiteral("/dados/kova.fdb"));
        connection.SetUserName(QStringLiteral("JOAO"));
        connection.SetPassword(QStringLiteral("x"));
        TShellSettings::Source = nullptr;
        TCooperador user;
        user.SetLogin(QStringLiteral("JOAO"));
        user.SetSenha(QStringLiteral("segredo"));
        try {
            // The call fails before any server contact, since no administrator password is set.
            // The message names the SenhaAdministrador setting, and no salt is kept.
            user.AtualizaUsuarioBanco(user.Login(), user.Senha());
            ADD_FAILURE() << "sem exceção";
        } catch (const EKxError& error) {
            EXPECT_TRUE(error.Message().startsWith(QStringLiteral("-A senha do administrador do servidor")))
                << error.Message().toStdString();
            EXPECT_TRUE(error.Message().contains(QStringLiteral("SenhaAdministrador")));
        }
        EXPECT_TRUE(user.SalBanco().isEmpty());
    }
    TKxConnection::SetDefault(nullptr);
}

// A database of its own on the test server (KOVA_TEST_SERVER), the default
// connection on it as SYSDBA; the server logins made are dropped afterwards.
class CooperadorServidor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without the server variable the whole fixture is skipped; with it, a directory on that
        // server is required.
        const QString server = qEnvironmentVariable("KOVA_TEST_SERVER");
        if (server.isEmpty())
            GTEST_SKIP() << "KOVA_TEST_SERVER is not set";
        const QString dir = qEnvironmentVariable("KOVA_TEST_SERVER_DIR");
        ASSERT_FALSE(dir.isEmpty()) << "KOVA_TEST_SERVER_DIR is not set";
        m_params.Server = server;
        // A UUID in the file name gives each run its own database.
        m_params.Database = dir + QStringLiteral("/usuarios-") + QUuid::createUuid().toString(QUuid::Id128)
                            + QStringLiteral(".fdb");
        m_params.UserName = qEnvironmentVariable("KOVA_TEST_SERVER_USER", QStringLiteral("SYSDBA"));
        m_params.Password = qEnvironmentVariable("KOVA_TEST_SERVER_PASSWORD");
        TKxSchema::CreateDatabase(m_params, false);
        TKxConnection::SetDefault(nullptr);
        // The default connection points at the new database as the server administrator, and
        // m_created is set last so TearDown cleans up only after a complete SetUp.
        m_connection = std::make_unique<TKxConnection>();
        TKxConnection::SetDefault(m_connection.get());
        m_connection->SetServer(m_params.Server);
        m_connection->SetDataBase(m_params.Database);
        ComoAdministrador();
        m_created = true;
    }
    void TearDown() override
    {
        TShellSettings::Source = nullptr;
        // A skipped or failed SetUp leaves nothing to drop.
        if (!m_created)
            return;
        ComoAdministrador();
        // Each login this run made is deleted, and errors are ignored, so a login that was never
        // created does not stop the cleanup.
        for (const QString& name : m_logins) {
            try {
                TKxIBSecurity security(m_connection.get());
                security.UserName = name;
                security.DeleteUser();
            } catch (const EKxError&) {
            }
        }
        // The connection is closed and removed as default before the database is dropped through a
        // separate attach.
        m_connection->Close();
        TKxConnection::SetDefault(nullptr);
        m_connection.reset();
        TFbDatabase cleanup;
        cleanup.Attach(m_params);
        cleanup.Drop();
    }
    void ComoAdministrador()
    {
        m_connection->SetUserName(m_params.UserName);
        m_connection->SetPassword(m_params.Password);
    }
    // A login no other run of the tests uses on the same server.
    QString NovoLogin()
    {
        // "KT" plus twelve upper-cased hex digits, recorded so TearDown can delete it.
        const QString name = QStringLiteral("KT") + QUuid::createUuid().toString(QUuid::Id128).left(12).toUpper();
        m_logins << name;
        return name;
    }
    QString SalDaLinha(int id)
    {
        return GetSQLValue(nullptr, QStringLiteral("WFCOOPERADOR"), QStringLiteral("SALBANCO"),
                           QStringLiteral("WHERE PK_COOPERADOR = %1").arg(id))
            .toString()
            .trimmed();
    }
    static bool Entra(const QString& login, const QString& senha)
    {
        // True when the server accepts a connection with exactly this login and password.
        return TCooperador::TestaConexao(login, senha);
    }

    TFbConnectParams m_params;
    std::unique_ptr<TKxConnection> m_connection;
    QStringList m_logins;
    bool m_created = false;
};

TEST_F(CooperadorServidor, ServerLoginFollowsTheWholePasswordAndEveryChange)
{
    const QString login = NovoLogin();
    TCooperador user;
    user.SetId(1001);
    user.SetLogin(login);
    user.SetNome(login);
    user.SetStatus(QStringLiteral("2"));
    user.SetSenha(QStringLiteral("kova"));
    // Grava also gives the row a salt, and the object keeps the same salt in SalBanco.
    user.Grava();
    const QString sal = SalDaLinha(1001);
    ASSERT_FALSE(sal.isEmpty());
    EXPECT_EQ(sal, user.SalBanco());

    // The server login's password is SenhaBanco of the encoded password with that salt; the typed
    // text itself is refused.
    const QString banco = TCooperador::SenhaBanco(Codifica(QStringLiteral("kova")), sal);
    EXPECT_TRUE(Entra(login, banco));
    // Neither the old eight digits of "kova" nor the password as typed open it.
    for (const char* other : {"71111180", "kova", "KOVA"})
        EXPECT_FALSE(Entra(login, QString::fromUtf8(other))) << other;

    // The login puts the connection on the user's server login.
    TCooperador logged;
    // Logging in with "KOVA" moves the default connection onto the user's server login with the
    // derived password, and Open proves the server accepts it.
    logged.SetLogin(login);
    logged.SetSenha(QStringLiteral("KOVA"));
    ASSERT_TRUE(logged.ValidaLogin());
    EXPECT_EQ(m_connection->UserName(), login);
    EXPECT_EQ(m_connection->Password(), banco);
    m_connection->Open();
    EXPECT_TRUE(m_connection->Connected());

    // His own change, on his own connection, moves the server login to the
    // new password: the server administrator's password comes from the
    // settings, since he is not SYSDBA.
    ComoAdministrador();
    // The grant lets the user's own connection update WFCOOPERADOR during his password change.
    m_connection->RunInTransaction([&](TFbTransaction& tx) {
        TFbStatement grant(m_connection->Database(), tx);
        grant.Prepare(QStringLiteral("GRANT ALL ON WFCOOPERADOR TO ") + login);
        grant.Execute();
    });
    m_connection->SetUserName(login);
    m_connection->SetPassword(banco);
    const QString sysdba = m_params.Password;
    // The settings give the server administrator's password under ChaveSenhaAdministrador.
    TShellSettings::Source = [sysdba](const QString& key) {
        return key == TShellSettings::ChaveSenhaAdministrador ? sysdba : QString();
    };
    logged.AlteraSenha(QStringLiteral("kovaXYZ!2024"));
    // The salt is kept across the change: the new server password derives from the lower-cased new
    // password and the same salt, and the connection switches to it.
    const QString nova = TCooperador::SenhaBanco(Codifica(QStringLiteral("kovaxyz!2024")), sal);
    EXPECT_NE(nova, banco);
    EXPECT_EQ(m_connection->Password(), nova);
    ComoAdministrador();
    EXPECT_TRUE(Entra(login, nova));
    EXPECT_FALSE(Entra(login, banco));
    TCooperador check;
    check.SetLogin(login);
    check.SetSenha(QStringLiteral("kova"));
    // The old password no longer validates against the row.
    EXPECT_FALSE(check.ValidaLogin());
}

TEST_F(CooperadorServidor, UserWithoutASaltGetsOneAtHisNextLogin)
{
    const QString login = NovoLogin();
    // As the program kept him before: no salt, the server login on the old
    // eight digits of his password.
    {
        // Recreates the earlier state: a server login on the old digits and a row with no salt.
        TKxIBSecurity security(m_connection.get());
        security.UserName = login;
        security.Password = QStringLiteral("71111180");
        security.AddUser();
    }
    TCooperador old;
    old.SetId(1002);
    old.SetLogin(login);
    old.SetNome(login);
    old.SetStatus(QStringLiteral("2"));
    old.SetSenha(QStringLiteral("kova"));
    old.Salva();
    // Salva alone does not create a salt.
    ASSERT_TRUE(SalDaLinha(1002).isEmpty());

    TCooperador user;
    user.SetLogin(login);
    user.SetSenha(QStringLiteral("kova"));
    // This login creates the salt and moves the server login to the derived password, after which
    // the old digits no longer open it.
    ASSERT_TRUE(user.ValidaLogin());
    EXPECT_EQ(m_connection->UserName(), login);
    const QString usada = m_connection->Password();
    ComoAdministrador();
    const QString sal = SalDaLinha(1002);
    ASSERT_FALSE(sal.isEmpty());
    const QString banco = TCooperador::SenhaBanco(Codifica(QStringLiteral("kova")), sal);
    EXPECT_EQ(usada, banco);
    EXPECT_TRUE(Entra(login, banco));
    EXPECT_FALSE(Entra(login, QStringLiteral("71111180")));
}

}  // namespace
