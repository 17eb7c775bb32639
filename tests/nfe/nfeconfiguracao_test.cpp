// The NF-e settings: a text longer than its column is refused naming the
// setting; a company works in homologation until an administrator chooses
// production.
#include "nfeconfiguracao.h"

#include "cooperador.h"
#include "kxsql.h"
#include "nfe_fixture.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

TEST(NfeConfiguracao, TextoMaiorQueAColunaRecusadoPeloNomeDaConfiguracao)
{
    TKxTestDatabase banco;
    TNfeConfiguracao configuracao = TNfeConfiguracao::Carrega(1);
    configuracao.AssuntoNFe = QString(201, u'A');
    EXPECT_EQ(nfeteste::MensagemDe([&] { configuracao.Grava(1); }).toStdString(),
              "-O campo \"Assunto do e-mail da NF-e\" aceita no máximo 200 caracteres; foram informados 201.");
    EXPECT_TRUE(TNfeConfiguracao::Carrega(1).AssuntoNFe.isEmpty());

    configuracao.AssuntoNFe.chop(1);
    configuracao.Grava(1);
    EXPECT_EQ(TNfeConfiguracao::Carrega(1).AssuntoNFe, QString(200, u'A'));
}

// Only an explicit "1" is production: a blank setting used to send to
// production.
TEST(NfeConfiguracao, BlankEnvironmentIsHomologation)
{
    const struct {
        const char* valor;
        bool homologacao;
    } casos[] = {{"", true}, {" ", true}, {"2", true}, {"2 ", true}, {"X", true}, {"1", false}, {"1 ", false}};
    for (const auto& caso : casos)
        EXPECT_EQ(TNfeConfiguracao::Homologacao(QString::fromLatin1(caso.valor)), caso.homologacao) << caso.valor;
}

// A new database's company, and a company added later without the setting,
// start in homologation.
TEST(NfeConfiguracao, NewCompanyStartsInHomologation)
{
    TKxTestDatabase banco;
    EXPECT_EQ(TNfeConfiguracao::Carrega(1).AmbienteNFe, "2");
    banco.Execute({"INSERT INTO FATPREFERENCIA (PK_PREFERENCIA, METODOARRED) VALUES (77, 1)"});
    EXPECT_EQ(TNfeConfiguracao::Carrega(77).AmbienteNFe, "2");
}

TEST(NfeConfiguracao, OnlyAnAdministratorMovesTheCompanyToProduction)
{
    TKxTestDatabase banco;
    TCooperador* usuario = GetCooperador();
    struct TRestaura {
        TCooperador* usuario;
        QString status;
        bool adminLogin;
        ~TRestaura()
        {
            usuario->SetStatus(status);
            usuario->SetAdminLogin(adminLogin);
        }
    } restaura{usuario, usuario->Status(), usuario->AdminLogin()};
    usuario->SetAdminLogin(false);

    TNfeConfiguracao configuracao = TNfeConfiguracao::Carrega(1);
    ASSERT_EQ(configuracao.AmbienteNFe, "2");
    configuracao.AmbienteNFe = QStringLiteral("1");
    usuario->SetStatus(QStringLiteral("1"));
    EXPECT_EQ(nfeteste::MensagemDe([&] { configuracao.Grava(1); }).toStdString(),
              "-Somente um administrador pode passar a NF-e para o Ambiente de PRODUÇÃO.");
    EXPECT_EQ(TNfeConfiguracao::Carrega(1).AmbienteNFe, "2");

    usuario->SetStatus(QStringLiteral("2"));
    configuracao.Grava(1);
    EXPECT_EQ(TNfeConfiguracao::Carrega(1).AmbienteNFe, "1");

    // Already in production, another user saves the settings as they are.
    usuario->SetStatus(QStringLiteral("1"));
    configuracao.AssuntoNFe = QStringLiteral("NF-e <NumeroNF>");
    configuracao.Grava(1);
    EXPECT_EQ(TNfeConfiguracao::Carrega(1).AssuntoNFe, "NF-e <NumeroNF>");
}

}  // namespace
