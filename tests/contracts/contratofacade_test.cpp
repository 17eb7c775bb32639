// The contract facade: release through the approval limit, the reason
// dialog's modes, a refusal that leaves nothing written, and another
// workstation releasing the same contract first.
#include "contratos_fixture.h"

#include "contratomanutencaofacade.h"

#include "checkacess.h"
#include "checkalcada.h"
#include "checkautorizacao.h"
#include "estacoesservidor.h"
#include "kxmessagesink.h"

namespace contratostest {
namespace {

class ContratoFacadeTest : public ContratosTest {
protected:
    void SetUp() override
    {
        ContratosTest::SetUp();
        m_db.Execute({"INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (10, 'ANA', 'ANA', '0')"});
        FreeCheckAcess();
        CheckAcess()->Carrega(10, false, false);
        TCheckAutorizacao::Telas.Solicitacao = [this](TCheckAutorizacao&) {
            ++m_solicitacoes;
            return true;
        };
        m_hooks = TContratoManutencaoFacade::Hooks;
        TContratoManutencaoFacade::Hooks.ObterMotivo = [this](QString& observacao, int& motivo, const QString& modo) {
            m_modos << modo;
            observacao = m_observacao;
            motivo = m_motivo;
            return m_confirma;
        };
    }

    void TearDown() override
    {
        TContratoManutencaoFacade::Hooks = m_hooks;
        TCheckAutorizacao::Telas = {};
        FreeCheckAlcada();
        FreeCheckAutorizacao();
        FreeCheckAcess();
    }

    void Alcada(int final)
    {
        m_db.Execute({
            QStringLiteral("INSERT INTO WFALCADA (PK_ALCADA, APELIDO, DESCRICAO, INICIO, FINAL, FK_ALCADATIPO) "
                           "VALUES (6, 'NIVEL', 'NIVEL', 0, %1, 6)")
                .arg(final),
            "INSERT INTO WFALCADACOOPERADOR (PK_ALCADACOOPERADOR, FK_ALCADA, FK_COOPERADOR) VALUES (6, 6, 10)",
            "INSERT INTO WFALCADAUSO (PK_ALCADAUSO, FK_ALCADATIPO) VALUES (6, 6)",
        });
    }

    int m_solicitacoes = 0;
    QStringList m_modos;
    QString m_observacao;
    int m_motivo = 0;
    bool m_confirma = true;
    TContratoManutencaoFacade::THooks m_hooks;
};

TEST_F(ContratoFacadeTest, ReleaseFollowsTheApprovalLimit)
{
    struct Caso {
        const char* Nome;
        int Final;     // the user's level; the contract is worth 100,00
        int Resposta;  // to "Deseja Solicitar Autorização?"
        int Status;
        int Solicitacoes;
    };
    const Caso casos[] = {
        {"within the limit", 1000, IDNO, 3, 0},
        {"above, request sent", 50, IDYES, 2, 1},
        {"above, no request", 50, IDNO, 1, 0},
    };
    int numero = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        m_db.Execute({"DELETE FROM WFALCADACOOPERADOR", "DELETE FROM WFALCADAUSO", "DELETE FROM WFALCADA"});
        Alcada(caso.Final);
        m_solicitacoes = 0;
        const qint64 chave = NovoContrato(100, QStringLiteral("C-%1").arg(++numero));
        TContrato contrato;
        contrato.LoadByPk(chave);
        TKxScriptedMessageSink caixas({caso.Resposta});
        EXPECT_EQ(MensagemDe([&] { TContratoManutencaoFacade::LiberaContrato(&contrato); }), "<no exception>");
        EXPECT_EQ(StatusGravado(chave), caso.Status);
        EXPECT_EQ(m_solicitacoes, caso.Solicitacoes);
    }
}

TEST_F(ContratoFacadeTest, ContractGoesReleasedApprovedBlockedAndCancelled)
{
    const qint64 chave = NovoContrato(100, QStringLiteral("C-1"));
    TContrato contrato;
    contrato.LoadByPk(chave);
    TKxScriptedMessageSink caixas({IDYES, IDYES});
    TContratoManutencaoFacade::EfetivaLiberacao(&contrato);
    TContratoManutencaoFacade::AprovaCobranca(&contrato);
    m_motivo = 3;
    TContratoManutencaoFacade::BloqueiaContrato(&contrato);
    EXPECT_EQ(StatusGravado(chave), 6);
    TContratoManutencaoFacade::DesbloqueiaContrato(&contrato);
    m_observacao = QStringLiteral("CLIENTE ENCERROU");
    m_motivo = 4;
    TContratoManutencaoFacade::CancelaContrato(&contrato);
    EXPECT_EQ(m_modos, QStringList({"1", "0"}));
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_CONTRATOSTATUS, MOTIVOCANCELAMENTO, FK_MOTIVOCANCELAMENTO FROM CONTRATO "
                                   "WHERE PK_CONTRATO = %1")
                        .arg(chave)),
              "5 CLIENTE ENCERROU 4");
    EXPECT_EQ(Texto("SELECT FK_STATUSANTIGO, FK_STATUSNOVO FROM CONTRATOLOGSTATUS ORDER BY PK_CONTRATOLOGSTATUS"),
              "1 3|3 8|8 6|6 8|8 5");
}

TEST_F(ContratoFacadeTest, UnconfirmedDialogWritesNothing)
{
    const qint64 chave = NovoContrato(100, QStringLiteral("C-1"));
    Status(chave, 8);
    TContrato contrato;
    contrato.LoadByPk(chave);
    m_confirma = false;
    TKxScriptedMessageSink caixas({IDOK, IDOK, IDOK, IDYES});
    TContratoManutencaoFacade::CancelaContrato(&contrato);
    TContratoManutencaoFacade::BloqueiaContrato(&contrato);
    TContratoManutencaoFacade::BloqueiaItem(&contrato);
    TContratoManutencaoFacade::FinalizaItem(&contrato);
    EXPECT_EQ(caixas.Texts().join(QLatin1Char('|')).toStdString(),
              "Cancelamento não será processado!|Bloqueio não será processado!|Bloqueio não será processado!|"
              "Deseja realmente FINALIZAR esse item? esse processo é irreversível.|Finalização não será processada!");
    EXPECT_EQ(StatusGravado(chave), 8);
    EXPECT_EQ(Texto("SELECT SITUACAO FROM CONTRATOITEM"), "A");
}

TEST_F(ContratoFacadeTest, ItemOperationsLogTheReason)
{
    const qint64 chave = NovoContrato(100, QStringLiteral("C-1"));
    TContrato contrato;
    contrato.LoadByPk(chave);
    m_motivo = 2;
    TContratoManutencaoFacade::BloqueiaItem(&contrato);
    TContratoManutencaoFacade::DesbloqueiaItem(&contrato);
    TKxScriptedMessageSink caixas({IDYES});
    m_motivo = 9;
    TContratoManutencaoFacade::FinalizaItem(&contrato);
    EXPECT_EQ(Texto("SELECT SITUACAO_ANTIGA, SITUACAO_NOVA, FK_MOTIVOCONTRATOSERVICO FROM CONTRATOITEMLOGSTATUS "
                    "ORDER BY PK_CONTRATOITEMLOGSTATUS"),
              "A B 2|B A 2|A F 9");
}

TEST_F(ContratoFacadeTest, ManualBillingAndAdjustmentRows)
{
    const qint64 chave = NovoContrato(100, QStringLiteral("C-1"));
    TContrato contrato;
    contrato.LoadByPk(chave);
    // A first billing row when there is none; then the last row takes the date.
    TContratoManutencaoFacade::AlteraUltimaCobranca(&contrato, D("10/02/2024"));
    TContratoManutencaoFacade::AlteraUltimaCobranca(&contrato, D("10/03/2024"));
    EXPECT_EQ(Texto("SELECT DATACOBRANCA, NUMEROPARCELA, ATIVO FROM CONTRATOITEMCOBRANCA"), "2024-03-10 1 1");
    EXPECT_EQ(Texto("SELECT DATAPROXIMACOBRANCA FROM CONTRATOITEM"), "2024-04-10");
    TContratoManutencaoFacade::DesativaUltimaCobranca(&contrato);
    EXPECT_EQ(Texto("SELECT ATIVO FROM CONTRATOITEMCOBRANCA"), "0");
    // A manual adjustment at price 0 records the item's own price.
    TContratoManutencaoFacade::GravaReajusteItem(&contrato, false, D("01/01/2025"), TKxDecimal());
    EXPECT_EQ(Texto("SELECT PRECOUNITARIO, OBSERVACAO, ATIVO FROM CONTRATOITEMREAJUSTE"), "100.0000 Reajuste manual 1");
    TContratoManutencaoFacade::EliminaReajuste(&contrato);
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM CONTRATOITEMREAJUSTE"), "0");
}

TEST_F(ContratoFacadeTest, RefusalRollsEverythingBack)
{
    const qint64 chave = NovoContrato(100, QStringLiteral("C-1"));
    TContrato contrato;
    contrato.LoadByPk(chave);
    contrato.SetFieldAsString(TContrato::StatusCustom, QStringLiteral("EDITADO"));
    EXPECT_EQ(MensagemDe([&] { TContratoManutencaoFacade::AprovaCobranca(&contrato); }),
              "-O status do contrato não permite aprová-lo para cobrança!");
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_CONTRATOSTATUS, COALESCE(STATUSCUSTOM, '-') FROM CONTRATO "
                                   "WHERE PK_CONTRATO = %1")
                        .arg(chave)),
              "1 -");
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM CONTRATOLOGSTATUS"), "0");
}

TEST_F(ContratoFacadeTest, AnotherWorkstationReleasedFirst)
{
    const qint64 chave = NovoContrato(100, QStringLiteral("C-1"));
    TContrato contrato;
    contrato.LoadByPk(chave);
    // The other workstation releases the same contract and commits.
    kxsql::Exec(m_db.NewConnection(),
                QStringLiteral("UPDATE CONTRATO SET FK_CONTRATOSTATUS = 3 WHERE PK_CONTRATO = %1").arg(chave));
    // The rerun reads the contract afresh and finds it released already.
    EXPECT_EQ(MensagemDe([&] { TContratoManutencaoFacade::EfetivaLiberacao(&contrato); }).toStdString(),
              "-O status do contrato não permite liberação!");
    EXPECT_EQ(StatusGravado(chave), 3);
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM CONTRATOLOGSTATUS"), "0");
}

} // namespace
} // namespace contratostest

namespace contratostest {
namespace {

// Two workstations of an office release the same contract through the
// server: the one that comes second finds it released and is refused.
TEST(ContratoFacadeServidor, TwoWorkstationsReleaseOneContract)
{
    if (const QString motivo = TEstacoesServidor::Indisponivel(); !motivo.isEmpty())
        GTEST_SKIP() << motivo.toStdString();
    TEstacoesServidor estacoes(QStringLiteral("contrato"));
    estacoes.Executa({
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, SITUACAO) VALUES (100, 'CLIENTE UM', '1', 'A')",
        "UPDATE OR INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO, VLRMENSAL, MULTIPLICAVEL) "
        "VALUES ('IGPM', 'IGP-M', '1', '0') MATCHING (PK_INDICE)",
        "INSERT INTO CONTRATOTIPO (PK_CONTRATOTIPO, DESCRICAO) VALUES (1, 'SUPORTE')",
        "INSERT INTO CONTRATO (PK_CONTRATO, FK_CLIFOR, FK_EMPRESA, FK_INDICE, FK_CONTRATOSTATUS, FK_CONTRATOTIPO, "
        "COBRANCAPELAMATRIZ, AGRUPARGRUPOPROD, NUMEROCONTRATO, SEUPEDIDO, DATAINICIOVALIDADE) "
        "VALUES (1, 100, 1, 'IGPM', 1, 1, '0', '0', 'C-1', '000001', '2024-01-01')",
    });
    auto carrega = [](TKxConnection* conexao, TContrato& contrato) {
        TKxConnection::SetDefault(conexao);
        ASSERT_TRUE(contrato.LoadByPk(1));
    };
    TContrato primeira, segunda;
    carrega(estacoes.Primeira(), primeira);
    carrega(estacoes.Segunda(), segunda);
    TKxConnection::SetDefault(estacoes.Segunda());
    EXPECT_EQ(MensagemDe([&] { TContratoManutencaoFacade::EfetivaLiberacao(&segunda); }), "<no exception>");
    TKxConnection::SetDefault(estacoes.Primeira());
    EXPECT_EQ(MensagemDe([&] { TContratoManutencaoFacade::EfetivaLiberacao(&primeira); }),
              "-O status do contrato não permite liberação!");
    TKxConnection::SetDefault(estacoes.Principal());
    EXPECT_EQ(estacoes.Coluna(QStringLiteral("SELECT FK_CONTRATOSTATUS FROM CONTRATO")), "3");
    EXPECT_EQ(estacoes.Coluna(QStringLiteral("SELECT COUNT(*) FROM CONTRATOLOGSTATUS")), "1");
}

} // namespace
} // namespace contratostest
