// The session as a business area reads it, with no screen linked: the logged
// user, the session company, the user's cells and rights, the configuration,
// and a question answered by the test's script.
#include "workflow_fixture.h"

#include "cooperador.h"
#include "runtimesession.h"

#include "config.h"
#include "empresa.h"
#include "kxmessagesink.h"

namespace {

class RunTimeSessionTest : public WorkflowTest {
protected:
    void TearDown() override
    {
        TCooperador* user = RunTimeSession()->GetSession()->GetCooperador();
        user->SetId(0);
        user->SetNome(QString());
        WorkflowTest::TearDown();
    }

    // What the shell does after a valid login and the choice of a company.
    static void Loga(int idCooperador, int idEmpresa)
    {
        TCooperador* user = RunTimeSession()->GetSession()->GetCooperador();
        user->SetId(idCooperador);
        user->Carrega();
        RunTimeSession()->CarregaUsuario();
        RunTimeSession()->SetCompany(idEmpresa);
    }
};

TEST_F(RunTimeSessionTest, LoggedUserCompanyCellsAndRights)
{
    Loga(Ana, 1);

    TERPInfo* info = RunTimeSession()->GetERPInfo();
    EXPECT_EQ(info->IdCooperador, int(Ana));
    EXPECT_EQ(info->NomeCooperador, QStringLiteral("ANA"));
    EXPECT_FALSE(info->IsAdmin);
    EXPECT_EQ(info->IdEmpresa, 1);
    EXPECT_EQ(info->NomeEmpresa, QStringLiteral("Empresa"));
    EXPECT_EQ(info->LocalInfo->UF, QStringLiteral("SP"));

    TSession* session = RunTimeSession()->GetSession();
    EXPECT_EQ(session->GetCooperador(), GetCooperador());
    EXPECT_EQ(session->GetEmpresa()->GetFieldAsString(TEmpresa::NomeEmpresa), QStringLiteral("Empresa"));
    EXPECT_EQ(session->GetCooperador()->GetCelulas(), QList<int>{Compras});
    EXPECT_EQ(session->GetConfig(), GetConfigGeral());

    TCheckAcess* rights = RunTimeSession()->GetWorkFlow()->GetCheckAcess();
    EXPECT_EQ(rights, CheckAcess());
    EXPECT_TRUE(rights->Ativo());
    EXPECT_EQ(rights->IdCooperador(), qint64(Ana));
    EXPECT_TRUE(rights->TemAcesso(QStringLiteral("actPedidoSaida")));
    EXPECT_FALSE(rights->TemAcesso(QStringLiteral("actNaoConcedida")));
}

TEST_F(RunTimeSessionTest, UserWithoutCellHasNoRights)
{
    Loga(Diego, 1);
    EXPECT_TRUE(GetCooperador()->GetCelulas().isEmpty());
    EXPECT_FALSE(RunTimeSession()->GetWorkFlow()->GetCheckAcess()->TemAcesso(QStringLiteral("actPedidoSaida")));
}

TEST_F(RunTimeSessionTest, QuestionBelowTheScreensIsAnsweredByTheScript)
{
    Loga(Ana, 1);
    TKxScriptedMessageSink sink{IDNO};
    // 2.000,00 is above ANA's limit: she is asked whether to request an authorisation.
    EXPECT_EQ(RunTimeSession()->GetWorkFlow()->VerificaAlcada(7, TipoPedido, 500, D("2000"), QStringLiteral("PV-500"),
                                                               QStringLiteral("actPedidoSaida"), QString()),
              TWorkFlow::AlcadaRecusada);
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_EQ(sink.Last().Flags, MB_ICONQUESTION + MB_YESNO);
    EXPECT_TRUE(sink.Last().Text.contains(QStringLiteral("Deseja Solicitar Autorização?")));
    EXPECT_EQ(sink.Unscripted(), 0);
    EXPECT_EQ(Conta(QStringLiteral("WFSOLICITACAO")), 0);
}

}  // namespace
