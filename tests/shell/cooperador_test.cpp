/*
 * Checks the cooperator user class: how a typed password is hashed and checked against the stored
 * value, how logins and names are normalised, how database user statements are built, and full
 * logins against a fresh test database. The first group calls static helpers and setters with no
 * database. The CooperadorDb fixture owns a TKxTestDatabase and saves users through
 * TCooperador::Salva, linking them to a company through cell rows when asked. It then validates by
 * calling SetLogin, SetSenha and ValidaLogin in that order. Tests that replace
 * TShellSettings::Source set it back to nullptr afterwards.
 */
#include "codifica.h"
#include "cooperador.h"
#include "kxibsecurity.h"
#include "shellsettings.h"

#include "kxconnection.h"
#include "kxdatautils.h"
#include "kxexception.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

// --- the stored password: hash and check, without a database

TEST(CooperadorSenha, HashChecksRightWrongAndCase)
{
    // The stored form carries the PBKDF2-SHA256 prefix and must fit the 200-character SENHA
    // column. The typed text must not appear in it in any letter case.
    const QString stored = TCooperador::HashSenha(QStringLiteral("Segredo1"));
    EXPECT_TRUE(stored.startsWith(QStringLiteral("PBKDF2-SHA256$")));
    EXPECT_LE(stored.size(), 200);  // WFCOOPERADOR.SENHA
    EXPECT_FALSE(stored.contains(QStringLiteral("Segredo1"), Qt::CaseInsensitive));

    // ConfereSenha ignores case and surrounding spaces, so all four spellings of the right word
    // match. Any other letters, a shorter or longer word, or an empty string fail.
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
    // Hashing the same word twice gives different strings because each carries its own salt.
    // Either one still checks, in any letter case.
    const QString a = TCooperador::HashSenha(QStringLiteral("igual"));
    const QString b = TCooperador::HashSenha(QStringLiteral("igual"));
    EXPECT_NE(a, b);
    EXPECT_TRUE(TCooperador::ConfereSenha(QStringLiteral("IGUAL"), a));
    EXPECT_TRUE(TCooperador::ConfereSenha(QStringLiteral("igual"), b));
}

TEST(CooperadorSenha, AccentedPasswordsCompareWithoutCase)
{
    // Case folding covers accented letters, so the upper-case spelling matches. Dropping the
    // accents does not.
    const QString stored = TCooperador::HashSenha(QStringLiteral("coração"));
    EXPECT_TRUE(TCooperador::ConfereSenha(QStringLiteral("CORAÇÃO"), stored));
    EXPECT_FALSE(TCooperador::ConfereSenha(QStringLiteral("coracao"), stored));
}

TEST(CooperadorSenha, BrokenOrEmptyStoredValuesNeverMatch)
{
    // Each of these returns false rather than throwing: a null value, the bare prefix, fields that
    // are not numbers or base64, and a well-formed value whose hash is not that of the empty
    // password.
    for (const QString& stored : {QString(), QStringLiteral("PBKDF2-SHA256$"), QStringLiteral("PBKDF2-SHA256$abc$x$y"),
                                  QStringLiteral("PBKDF2-SHA256$1000$c2FsdA==$aGFzaA==")})
        EXPECT_FALSE(TCooperador::ConfereSenha(QStringLiteral(""), stored)) << stored.toStdString();
}

TEST(CooperadorSenha, OldEncodedValueStillChecks)
{
    // A value made by the older Codifica encoding, without the hash prefix, is still accepted by
    // ConfereSenha, also ignoring case.
    const QString stored = Codifica(QStringLiteral("Antiga"));
    EXPECT_TRUE(TCooperador::ConfereSenha(QStringLiteral("ANTIGA"), stored));
    EXPECT_FALSE(TCooperador::ConfereSenha(QStringLiteral("outra"), stored));
}

TEST(CooperadorSenha, DatabasePasswordIgnoresCase)
{
    // SenhaBanco works on the encoded form, and two spellings that differ only in case must give
    // the same result.
    const QString a = TCooperador::SenhaBanco(Codifica(QStringLiteral("Abcd")));
    EXPECT_EQ(a, TCooperador::SenhaBanco(Codifica(QStringLiteral("aBCD"))));
    // "abcd" = 097098099100: characters 3 to 10.
    EXPECT_EQ(a, QStringLiteral("70980991"));
}

TEST(CooperadorLogin, LoginAndNameAreNormalised)
{
    // SetLogin removes every space and upper-cases. SetNome only trims the ends and upper-cases,
    // keeping inner spaces and accents.
    TCooperador user;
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
    // A blank or null password is replaced by the default password setting. With no settings
    // source the built-in default applies; with a source, the value under ChaveSenhaPadrao is
    // used.
    user.SetSenha(QStringLiteral("   "));
    EXPECT_EQ(Decodifica(user.Senha()), QStringLiteral("quetzo"));
    TShellSettings::Source = [](const QString& key) {
        return key == TShellSettings::ChaveSenhaPadrao ? QStringLiteral("outra") : QString();
    };
    user.SetSenha(QString());
    EXPECT_EQ(Decodifica(user.Senha()), QStringLiteral("outra"));
    // Cleared so that later tests read the normal settings again.
    TShellSettings::Source = nullptr;
}

TEST(CooperadorSeguranca, UserStatementsQuoteThePasswordAndCheckTheName)
{
    TKxIBSecurity security;
    security.UserName = QStringLiteral("JOAO");
    // The single quote inside the password is doubled in the statement. A user name holding spaces
    // or a semicolon makes UserStatement throw instead of returning SQL.
    security.Password = QStringLiteral("a'b");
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
        // Salva stores the password as a hash, just as it does for any real user. The three
        // inserts reuse the id as the cell and link keys and tie the cell to company 1, which an
        // ordinary status needs in order to log in.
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

    static bool Valida(TCooperador& user, const QString& login, const QString& senha)
    {
        // The login and password must be set before ValidaLogin, which reads them back from the
        // object.
        user.SetLogin(login);
        user.SetSenha(senha);
        return user.ValidaLogin();
    }

    TKxTestDatabase db;
};

TEST_F(CooperadorDb, ValidLoginLoadsTheUser)
{
    // Status "0" is an active ordinary user. The mail columns are written straight into the table
    // to check that ValidaLogin loads them.
    NovoUsuario(1001, QStringLiteral("joao"), QStringLiteral("Segredo"), QStringLiteral("0"), true);
    db.Execute({QStringLiteral("UPDATE WFCOOPERADOR SET UTILIZARMDI = '1', EMAIL = 'j@x.com', MAILHOST = 'smtp.x', "
                               "MAILPORT = '587', MAILAUTENTIC = '1' WHERE PK_COOPERADOR = 1001")});
    const QString owner = db.Connection()->UserName();
    TCooperador user;
    // The login is typed with a space and mixed case, and the password with swapped case. Both are
    // normalised before the lookup.
    ASSERT_TRUE(Valida(user, QStringLiteral("Jo Ao"), QStringLiteral("sEGREDO")));
    EXPECT_EQ(user.Id(), 1001);
    EXPECT_EQ(user.Nome(), QStringLiteral("JOAO"));
    EXPECT_FALSE(user.IsAdmin());
    EXPECT_FALSE(user.AdminLogin());
    EXPECT_TRUE(user.UtilizarMDI());
    EXPECT_EQ(user.Email(), QStringLiteral("j@x.com"));
    EXPECT_EQ(user.MailPort(), QStringLiteral("587"));
    EXPECT_TRUE(user.MailAutentic());
    // GetCelulas returns the cell inserted by NovoUsuario, whose key equals the user id.
    EXPECT_EQ(user.GetCelulas(), QList<int>{1001});
    // The embedded connection stays on the database owner.
    EXPECT_EQ(db.Connection()->UserName(), owner);
}

TEST_F(CooperadorDb, StoredPasswordIsAHashNotTheText)
{
    NovoUsuario(1001, QStringLiteral("joao"), QStringLiteral("Segredo"), QStringLiteral("0"), true);
    // Read straight from the table through GetSQLValue, passing a null connection.
    const QString stored = GetSQLValue(nullptr, QStringLiteral("WFCOOPERADOR"), QStringLiteral("SENHA"),
                                       QStringLiteral("WHERE PK_COOPERADOR = 1001"))
                               .toString();
    EXPECT_TRUE(stored.startsWith(QStringLiteral("PBKDF2-SHA256$")));
    EXPECT_TRUE(TCooperador::ConfereSenha(QStringLiteral("segredo"), stored));
}

TEST_F(CooperadorDb, RefusedLogins)
{
    NovoUsuario(1001, QStringLiteral("ativo"), QStringLiteral("certa"), QStringLiteral("0"), true);
    // Status "1" is refused even with the right password. An unknown login and an empty or wrong
    // password also give false, without throwing.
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
    // An ordinary user with no cell linked to a company makes ValidaLogin throw EKxError with this
    // exact text, rather than return false.
    NovoUsuario(1001, QStringLiteral("semempresa"), QStringLiteral("certa"), QStringLiteral("0"), false);
    TCooperador user;
    try {
        Valida(user, QStringLiteral("semempresa"), QStringLiteral("certa"));
        FAIL() << "sem exceção";
    } catch (const EKxError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("-Colaborador não está em uma célula ou a célula do colaborador não "
                                                  "tem Empresas relacionadas a mesma!"));
    }
    // An administrator row needs no company.
    NovoUsuario(1002, QStringLiteral("chefe"), QStringLiteral("certa"), QStringLiteral("2"), false);
    // Status "2" logs in without a company and IsAdmin is true. AdminLogin stays false because
    // this is a stored row, not the built-in administrator.
    TCooperador chefe;
    EXPECT_TRUE(Valida(chefe, QStringLiteral("chefe"), QStringLiteral("certa")));
    EXPECT_TRUE(chefe.IsAdmin());
    EXPECT_FALSE(chefe.AdminLogin());
}

TEST_F(CooperadorDb, BlankPasswordLogsInBlankOrWithTheDefault)
{
    // Saved with a null password, so the default password setting is what got hashed. Logging in
    // blank or with that default both match it; another word does not.
    NovoUsuario(1001, QStringLiteral("novo"), QString(), QStringLiteral("0"), true);
    TCooperador a, b, c;
    EXPECT_TRUE(Valida(a, QStringLiteral("novo"), QString()));
    EXPECT_TRUE(Valida(b, QStringLiteral("novo"), QStringLiteral("quetzo")));
    EXPECT_FALSE(Valida(c, QStringLiteral("novo"), QStringLiteral("outra")));
}

TEST_F(CooperadorDb, AdminLoginChecksTheAdministratorSetting)
{
    // "admin" has no row in WFCOOPERADOR and is checked against the administrator password
    // setting. On a match it gets id -1 and both admin flags.
    TCooperador wrong;
    EXPECT_FALSE(Valida(wrong, QStringLiteral("admin"), QStringLiteral("qualquer")));
    EXPECT_FALSE(wrong.AdminLogin());

    TCooperador admin;
    ASSERT_TRUE(Valida(admin, QStringLiteral("admin"), QStringLiteral("vortexlid")));
    EXPECT_EQ(admin.Id(), -1);
    EXPECT_EQ(admin.Nome(), QStringLiteral("ADMIN"));
    EXPECT_TRUE(admin.IsAdmin());
    EXPECT_TRUE(admin.AdminLogin());

    // Once the source gives a value under ChaveSenhaAdministrador, the built-in password stops
    // working and only the configured one is accepted.
    TShellSettings::Source = [](const QString& key) {
        return key == TShellSettings::ChaveSenhaAdministrador ? QStringLiteral("Nova#1") : QString();
    };
    TCooperador again;
    EXPECT_FALSE(Valida(again, QStringLiteral("ADMIN"), QStringLiteral("vortexlid")));
    EXPECT_TRUE(Valida(again, QStringLiteral("ADMIN"), QStringLiteral("Nova#1")));
    TShellSettings::Source = nullptr;
}

TEST_F(CooperadorDb, ReplicationUserIsRefusedWithAMessage)
{
    TCooperador user;
    // The login "replicador" is refused by throwing EKxError, not by returning false.
    EXPECT_THROW(Valida(user, QStringLiteral("replicador"), QStringLiteral("x")), EKxError);
}

TEST_F(CooperadorDb, PasswordChangeRefusesBlankAndTakesTheNewOne)
{
    NovoUsuario(1001, QStringLiteral("troca"), QStringLiteral("velha"), QStringLiteral("0"), true);
    TCooperador user;
    ASSERT_TRUE(Valida(user, QStringLiteral("troca"), QStringLiteral("velha")));
    // A blank new password throws and leaves the stored hash as it was, which the fresh login with
    // the old password confirms.
    EXPECT_THROW(user.AlteraSenha(QStringLiteral("  ")), EKxError);
    TCooperador stillOld;
    EXPECT_TRUE(Valida(stillOld, QStringLiteral("troca"), QStringLiteral("velha")));

    // After the change the old password fails and the new one matches in any case.
    user.AlteraSenha(QStringLiteral("Nova"));
    TCooperador old, renewed;
    EXPECT_FALSE(Valida(old, QStringLiteral("troca"), QStringLiteral("velha")));
    EXPECT_TRUE(Valida(renewed, QStringLiteral("troca"), QStringLiteral("NOVA")));
}

TEST_F(CooperadorDb, SaveKeepsTheHashWhenThePasswordIsNotChanged)
{
    NovoUsuario(1001, QStringLiteral("edita"), QStringLiteral("fica"), QStringLiteral("0"), true);
    TCooperador user;
    // Carrega loads the row including the stored hash, so Salva without a new password writes the
    // same hash back.
    user.SetId(1001);
    user.Carrega();
    user.SetNome(QStringLiteral("Outro Nome"));
    user.Salva();
    // GetIdByLogin and Existe normalise the login as SetLogin does, so spaces and case make no
    // difference.
    EXPECT_EQ(TCooperador::GetIdByLogin(QStringLiteral(" edita ")), 1001);
    EXPECT_TRUE(TCooperador::Existe(QStringLiteral("EDITA")));
    EXPECT_FALSE(TCooperador::Existe(QStringLiteral("nada")));
    TCooperador check;
    ASSERT_TRUE(Valida(check, QStringLiteral("edita"), QStringLiteral("fica")));
    EXPECT_EQ(check.Nome(), QStringLiteral("OUTRO NOME"));
}

}  // namespace
