// The batch release of requisitions: the list valued at average cost with
// four places, and the release of one requisition, straight away when
// authorised, through the approval limit otherwise.
#include "estoqueliberarrmhandle.h"

#include "checkacess.h"
#include "checkalcada.h"
#include "checkautorizacao.h"

#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

// Company 1, user 10; P1 at an average cost of 1.23456 (kept to four
// places), P2 at 2. Requisition 1 asks 3 P1 and 2 P2; 2 has no item; 3 is
// of company 2; 4 is dated after the cut-off; 5 is released already.
class LiberarRmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA) "
            "VALUES ('P1', 'PARAFUSO', 'UN', 'UN')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA) "
            "VALUES ('P2', 'PORCA', 'UN', 'UN')",
            "INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, DATA, TIPOTABELA, TIPO, CUSTOMEDIOUNIT) "
            "VALUES (1, 'P1', 1, '2026-01-01', 'PERM', 'CO', 1.23456)",
            "INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, DATA, TIPOTABELA, TIPO, CUSTOMEDIOUNIT) "
            "VALUES (2, 'P2', 1, '2026-01-01', 'PERM', 'CO', 2)",
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (10, 'ANA', 'ANA', '0')",
        });
        Rm(1, 1, 1, "2026-03-01", {{"P1", 3}, {"P2", 2}});
        Rm(2, 1, 1, "2026-03-02", {});
        Rm(3, 2, 1, "2026-03-01", {{"P1", 1}});
        Rm(4, 1, 1, "2026-03-20", {{"P1", 1}});
        Rm(5, 1, 2, "2026-03-01", {{"P1", 1}});
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetERPInfo()->IdCooperador = 10;
        FreeCheckAlcada();
        FreeCheckAutorizacao();
        FreeCheckAcess();
        CheckAcess()->Carrega(10, false, false);
    }

    void TearDown() override
    {
        FreeCheckAcess();
        FreeCheckAlcada();
        FreeCheckAutorizacao();
    }

    struct ItemRm {
        const char* Produto;
        int Quantidade;
    };
    void Rm(int rm, int empresa, int status, const char* data, const QList<ItemRm>& itens)
    {
        QStringList sql = {QStringLiteral("INSERT INTO RM (PK_RM, FK_EMPRESA, FK_RMSTATUS, DATA, SOLICITANTE, "
                                          "EMPROCESSOCOMPRA, EMPROCESSOPRODUCAO) VALUES (%1, %2, %3, '%4', 'ANA', "
                                          "'0', '0')")
                               .arg(rm)
                               .arg(empresa)
                               .arg(status)
                               .arg(QLatin1String(data))};
        int n = 0;
        for (const ItemRm& item : itens)
            sql << QStringLiteral("INSERT INTO RMITEM (PK_RMITEM, FK_RM, FK_PRODUTO, FK_UNIDADEFISICA, QUANTIDADE, "
                                  "FK_RMITEMSTATUS, QUANTATENDIDA) VALUES (%1, %2, '%3', 'UN', %4, 1, 0)")
                       .arg(rm * 10 + ++n)
                       .arg(rm)
                       .arg(QLatin1String(item.Produto))
                       .arg(item.Quantidade);
        m_db.Execute(sql);
    }

    QString Texto(const QString& sql)
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), sql))
            linhas << kxsql::Text(linha[0]).trimmed();
        return linhas.join(QLatin1Char('|'));
    }

    TKxTestDatabase m_db;
};

TEST_F(LiberarRmTest, OpenRequisitionsOfTheCompanyUpToTheDateValuedAtAverageCost)
{
    TEstoqueLiberarRMHandle handle;
    std::unique_ptr<TKxDataSet> lista = handle.CarregaRequisicoes(1, QDate(2026, 3, 10));
    QStringList linhas;
    for (lista->First(); !lista->Eof(); lista->Next())
        linhas << lista->FieldByName(QStringLiteral("pk_rm"))->AsString() + QLatin1Char(' ')
                + lista->FieldByName(QStringLiteral("valor"))->AsBCD().Rescaled(4).ToString() + QLatin1Char(' ')
                + lista->FieldByName(QStringLiteral("solicitante"))->AsString();
    // 3 x 1.2346 + 2 x 2; a requisition without items is worth nothing.
    EXPECT_EQ(linhas, QStringList({"1 7.7038 ANA", "2 0.0000 ANA"}));
}

TEST_F(LiberarRmTest, AnAuthorisedRequisitionIsReleasedWithoutASecondLimitCheck)
{
    // Limit 14 kept, the user without a band: only an authorisation lets go.
    m_db.Execute({"INSERT INTO WFALCADAUSO (PK_ALCADAUSO, FK_ALCADATIPO) VALUES (14, 14)",
                  "INSERT INTO WFAUTORIZACAO (PK_AUTORIZACAO, FK_ATIVIDADE, FK_TIPODOC, FK_COOPERADOR) "
                  "SELECT 1, PK_ATIVIDADE, 44, 2 FROM WFATIVIDADE WHERE UPPER(APELIDO) = 'ACTRM'",
                  "INSERT INTO WFAUTORIZACAOITEM (PK_AUTORIZACAOITEM, FK_AUTORIZACAO, ID_DOC, STATUS, "
                  "VALOR_AUTORIZADO) VALUES (1, 1, 1, '1', 100)",
                  "INSERT INTO WFAUTORIZACAODEST (PK_AUTORIZACAODEST, FK_AUTORIZACAO, DESTINATARIO, "
                  "ID_DESTINATARIO) VALUES (1, 1, 0, 10)",
                  "INSERT INTO WFSOLICITACAO (PK_SOLICITACAO, FK_ATIVIDADE, FK_TIPODOC, FK_COOPERADOR) "
                  "SELECT 1, PK_ATIVIDADE, 44, 10 FROM WFATIVIDADE WHERE UPPER(APELIDO) = 'ACTRM'",
                  "INSERT INTO WFSOLICITACAOITEM (PK_SOLICITACAOITEM, FK_SOLICITACAO, ID_DOC, VALOR_SOLICITADO) "
                  "VALUES (1, 1, 1, 100)"});
    FreeCheckAlcada();
    TKxScriptedMessageSink caixas({IDNO});
    TEstoqueLiberarRMHandle::LiberaRequisicao(1);
    EXPECT_EQ(Texto("SELECT FK_RMSTATUS FROM RM WHERE PK_RM = 1"), "2");
    EXPECT_EQ(caixas.Count(), 0) << caixas.Texts().join(QLatin1Char('|')).toStdString();

    // Without one the limit is asked again; declining leaves it waiting.
    TEstoqueLiberarRMHandle::LiberaRequisicao(2);
    EXPECT_EQ(Texto("SELECT FK_RMSTATUS FROM RM WHERE PK_RM = 2"), "1");
    EXPECT_EQ(caixas.Count(), 1);
}

TEST_F(LiberarRmTest, ARequisitionReleasedMeanwhileIsRefused)
{
    try {
        TEstoqueLiberarRMHandle::LiberaRequisicao(5);
        ADD_FAILURE() << "no refusal";
    } catch (const EKxError& erro) {
        EXPECT_EQ(erro.Message().trimmed(), QString::fromUtf8("-Status inválido para liberação de Requisição !"));
    }
}

} // namespace
