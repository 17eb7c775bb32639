// The NF-e settings: a text longer than its column is refused naming the
// setting; a company works in homologation until an administrator chooses
// production.
#include "nfeconfiguracao.h"

#include "certificadoa1.h"
#include "certificadoteste.h"
#include "cooperador.h"
#include "empresa.h"
#include "kxsql.h"
#include "nfe_fixture.h"
#include "nfewebservice.h"
#include "runtimesession.h"
#include "session.h"
#include "testdatabase.h"

#include <QDir>
#include <QTemporaryDir>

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

// The import a new installation needs before its first NF-e: the file goes
// into the user's store and becomes the company's certificate, and the
// sending then opens it from there.
TEST(NfeConfiguracao, ImportedCertificateIsTheOneTheSendingOpens)
{
    TKxTestDatabase banco;
    QTemporaryDir pasta(QDir(TKxTestDatabase::WorkDir()).filePath("nfe-importa-XXXXXX"));
    const QByteArray xdgAntigo = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(pasta.filePath("dados")));
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    empresa->LoadByPk(1);
    const int preferencia = empresa->GetFieldAsInteger(TEmpresa::Fk_Preferencia);
    const nfeteste::TCertificadoTeste& teste = nfeteste::TCertificadoTeste::Instancia();

    EXPECT_EQ(nfeteste::MensagemDe([&] { TNfeConfiguracao::InstalaCertificadoNFe(preferencia, teste.Pfx(), "errada"); }),
              "-Senha do certificado incorreta.");
    EXPECT_TRUE(TNfeConfiguracao::Carrega(preferencia).CertificadoNfe.isEmpty());
    EXPECT_TRUE(TRepositorioCertificados().Lista().isEmpty());

    const TRepositorioCertificados::TInfo info =
        TNfeConfiguracao::InstalaCertificadoNFe(preferencia, teste.Pfx(), nfeteste::TCertificadoTeste::Senha);
    EXPECT_EQ(info.Nome, "EMPRESA TESTE LTDA:12345678000195");
    EXPECT_EQ(TNfeConfiguracao::Carrega(preferencia).CertificadoNfe, info.Nome);
    EXPECT_TRUE(TRepositorioCertificados().Pasta().startsWith(pasta.path()));
    TCertificadoA1 certificado;
    TNfeWebService::AbreCertificadoDaSessao(certificado);
    EXPECT_EQ(certificado.Serie(), "1A2B3C");

    if (xdgAntigo.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", xdgAntigo);
}

}  // namespace
