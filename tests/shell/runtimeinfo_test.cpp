/*
 * Tests the runtime-info singleton and the helpers around it. Its accessors must keep returning
 * the same objects, and argument lookup must work. PrepareEnvironment must copy the logged-in
 * user, the dialect and the mail data into TERPInfo and install the hooks other areas call.
 * SetCompany must fill or clear the company fields. A failing preparation must not leave the wait
 * box shown. The database fixture saves one non-admin user tied to a cell of company 1.
 */
#include "runtimeinfo.h"

#include "checkacess.h"
#include "cooperador.h"

#include "empresa.h"
#include "environmentpesist.h"
#include "formpadraogeral.h"
#include "grfrmmsg.h"
#include "kxdataset.h"
#include "kxmessages.h"
#include "kxrounding.h"
#include "kxsendmail.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

TEST(RunTimeInfo, AccessorsGiveTheSameObjects)
{
    // Each accessor must hand back the same pointer on every call, not a fresh object.
    TRunTimeInfo* info = RunTimeInfo();
    EXPECT_EQ(info, RunTimeInfo());
    EXPECT_EQ(info->GetERPInfo(), RunTimeInfo()->GetERPInfo());
    EXPECT_NE(info->GetERPInfo()->LocalInfo.get(), nullptr);
    EXPECT_NE(info->GetERPInfo()->SysInfo.get(), nullptr);
    EXPECT_EQ(info->GetSystem()->GetMessage(), info->GetSystem()->GetMessage());
    EXPECT_EQ(info->GetSession()->GetCooperador(), GetCooperador());
    TEmpresa* empresa = info->GetSession()->GetEmpresa();
    EXPECT_EQ(empresa, info->GetSession()->GetEmpresa());
}

TEST(RunTimeInfo, TemParametroLooksInsideUpperCasedArguments)
{
    // Arguments are set statically, so TTools reads them at call time; that is why the "-desenv"
    // change below is seen by the same object.
    TTools::SetArgumentos({QStringLiteral("/opt/kova/kova"), QStringLiteral("-L:joao"), QStringLiteral("x-import=1")});
    TTools tools;
    // The search is a substring match on upper-cased arguments with the query left as given.
    // "-IMPORT" matches "X-IMPORT=1" and "KOVA" matches the path, while lower-case "-import"
    // matches nothing.
    struct Caso {
        const char* texto;
        bool found;
    } casos[] = {{"-IMPORT", true}, {"-import", false}, {"-L:JOAO", true}, {"KOVA", true}, {"-DESENV", false}};
    for (const Caso& c : casos)
        EXPECT_EQ(tools.TemParametro(QString::fromLatin1(c.texto)), c.found) << c.texto;
    EXPECT_FALSE(tools.ModoDesenvolvimento());
    TTools::SetArgumentos({QStringLiteral("kova"), QStringLiteral("-desenv")});
    EXPECT_TRUE(tools.ModoDesenvolvimento());
}

// --- start-up work on a fresh database

class RunTimeInfoDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        // User 1001 is saved through TCooperador, then SQL adds the mail fields and the "Vendas"
        // cell linking the user to company 1.
        TCooperador user;
        user.SetId(1001);
        user.SetLogin(QStringLiteral("maria"));
        user.SetNome(QStringLiteral("Maria"));
        user.SetStatus(QStringLiteral("0"));
        user.SetSenha(QStringLiteral("senha"));
        user.Salva();
        db.Execute({QStringLiteral("UPDATE WFCOOPERADOR SET EMAIL = 'maria@x.com', MAILHOST = 'smtp.x', "
                                   "MAILUSERNAME = 'maria', LEMBRETENOVASMSGWORKFLOW = '1' WHERE PK_COOPERADOR = 1001"),
                    QStringLiteral("INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (1001, 'Vendas')"),
                    QStringLiteral("INSERT INTO WFCELULAEMPRESA (PK_CELULAEMPRESA, FK_CELULA, FK_EMPRESA) VALUES (1001, 1001, 1)"),
                    QStringLiteral("INSERT INTO WFCELULACOOPERADOR (PK_CelulaCooperador, FK_Celula, FK_Cooperador) "
                                   "VALUES (1001, 1001, 1001)")});
    }

    // As a member it is built before SetUp runs, so every test saves its user into a fresh
    // database.
    TKxTestDatabase db;
};

TEST_F(RunTimeInfoDb, PrepareEnvironmentFillsTheUserPart)
{
    TCooperador* user = GetCooperador();
    user->SetLogin(QStringLiteral("maria"));
    // The password differs in case from the saved "senha" and validation is still expected to
    // pass.
    user->SetSenha(QStringLiteral("SENHA"));
    ASSERT_TRUE(user->ValidaLogin());

    RunTimeInfo()->PrepareEnvironment();

    TERPInfo* info = RunTimeInfo()->GetERPInfo();
    EXPECT_EQ(info->IdCooperador, 1001);
    // The stored name "Maria" comes back upper-cased.
    EXPECT_EQ(info->NomeCooperador, QStringLiteral("MARIA"));
    EXPECT_FALSE(info->IsAdmin);
    EXPECT_FALSE(info->AdminLogin);
    EXPECT_EQ(info->LembreteNovasMsgWorkFlow, QStringLiteral("1"));
    EXPECT_EQ(info->Email, QStringLiteral("maria@x.com"));
    EXPECT_EQ(info->MailHost, QStringLiteral("smtp.x"));
    EXPECT_EQ(info->MailUserName, QStringLiteral("maria"));
    EXPECT_EQ(info->SysInfo->Dialeto, QStringLiteral("IB6"));
    EXPECT_EQ(TKxDataSet::Dialect, 20);
    EXPECT_TRUE(CheckAcess()->Ativo());
    EXPECT_EQ(CheckAcess()->IdCooperador(), 1001);

    // The hooks of the other areas now answer for this session.
    ASSERT_TRUE(bool(TEnvironmentPesist::UserKeySource));
    EXPECT_EQ(TEnvironmentPesist::UserKeySource(), 1001);
    ASSERT_TRUE(bool(TKxSendMail::UserSource));
    EXPECT_EQ(TKxSendMail::UserSource().Email, QStringLiteral("maria@x.com"));
    EXPECT_TRUE(bool(TFormPadraoGeral::PilhaMensagens));
}

TEST_F(RunTimeInfoDb, AdministratorLoginIsCopied)
{
    TCooperador* user = GetCooperador();
    // An administrator gave ADMIN its password earlier.
    user->SetStatus(QStringLiteral("2"));
    TCooperador::DefineSenhaAdmin(QStringLiteral("Admin#1"));
    user->SetLogin(QStringLiteral("admin"));
    user->SetSenha(QStringLiteral("Admin#1"));
    ASSERT_TRUE(user->ValidaLogin());
    RunTimeInfo()->PrepareEnvironment();
    TERPInfo* info = RunTimeInfo()->GetERPInfo();
    EXPECT_EQ(info->IdCooperador, -1);
    EXPECT_EQ(info->NomeCooperador, QStringLiteral("ADMIN"));
    EXPECT_TRUE(info->IsAdmin);
    EXPECT_TRUE(info->AdminLogin);
}

TEST_F(RunTimeInfoDb, SetCompanyFillsTheCompanyPart)
{
    // Preset to 2 so that reading 1 afterwards shows SetCompany replaced it.
    SetRoundingMethod(2);
    RunTimeInfo()->InstallHooks();
    RunTimeInfo()->SetCompany(1);
    TERPInfo* info = RunTimeInfo()->GetERPInfo();
    EXPECT_EQ(info->IdEmpresa, 1);
    EXPECT_EQ(info->NomeEmpresa, QStringLiteral("Empresa"));
    EXPECT_EQ(info->IdPreferencia, 1);
    EXPECT_EQ(info->IdMunicipio, 1);
    EXPECT_EQ(info->LocalInfo->Municipio, QStringLiteral("São Paulo"));
    EXPECT_EQ(info->LocalInfo->UF, QStringLiteral("SP"));
    EXPECT_EQ(info->LocalInfo->Estado, QStringLiteral("São Paulo"));
    EXPECT_EQ(RoundingMethod(), 1);
    EXPECT_EQ(TFormPadraoGeral::EmpresaSessao().NomeEmpresa, QStringLiteral("Empresa"));
}

TEST_F(RunTimeInfoDb, UnknownCompanyLeavesEmptyFields)
{
    // Company 1 is loaded first, so the empty fields below prove that 999 cleared them rather than
    // leaving them unset.
    RunTimeInfo()->SetCompany(1);
    EXPECT_NO_THROW(RunTimeInfo()->SetCompany(999));
    TERPInfo* info = RunTimeInfo()->GetERPInfo();
    EXPECT_EQ(info->IdEmpresa, 999);
    EXPECT_TRUE(info->NomeEmpresa.isEmpty());
    EXPECT_EQ(info->IdMunicipio, 0);
    EXPECT_TRUE(info->LocalInfo->Estado.isEmpty());
}

TEST_F(RunTimeInfoDb, PrepareEnvironmentHidesTheWaitBoxWhenAStepFails)
{
    // Dropping CONFIGGERAL makes a preparation step throw. The wait box must then be absent or
    // hidden.
    db.Execute({QStringLiteral("DROP TABLE CONFIGGERAL")});
    EXPECT_ANY_THROW(RunTimeInfo()->PrepareEnvironment());
    EXPECT_TRUE(TMessage::Form() == nullptr || !TMessage::Form()->isVisible());
}

}  // namespace
