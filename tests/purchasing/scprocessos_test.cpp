// The purchase-request processes: the approval gate of a release, the
// statuses each process accepts, the cancel that gives the requisition its
// quantity back (or nothing, when refused), the reversal, the quantities in
// process, and the request status recomputed from what was delivered.
#include "sc.h"
#include "scfacade.h"
#include "schandle.h"
#include "scitem.h"
#include "scitemprogentrega.h"

#include "checkautorizacao.h"
#include "erpinfo.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

TKxDecimal Dec(const char* texto)
{
    TKxDecimal valor;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &valor);
    return valor;
}

QString MensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxError& error) {
        return error.Message();
    }
    return QString();
}

// Requisition 7 (released) has item 71 of 10 UN whose line 711 has 10 in
// purchasing through request 1: item 11 of 10 UN, schedule row 111, linked
// to line 711 for 10. User 5 is logged in company 1.
class ScProcessosTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA) "
            "VALUES ('P1', 'PARAFUSO', 'UN', 'UN')",
            "INSERT INTO RM (PK_RM, FK_EMPRESA, FK_RMSTATUS, SOLICITANTE, EMPROCESSOCOMPRA) VALUES (7, 1, 2, 'ANA', '1')",
            "INSERT INTO RMITEM (PK_RMITEM, FK_RM, FK_PRODUTO, FK_UNIDADEFISICA, QUANTIDADE, FK_RMITEMSTATUS) "
            "VALUES (71, 7, 'P1', 'UN', 10, 1)",
            "INSERT INTO RMITEMPROGENTREGA (PK_RMITEMPROGENTREGA, FK_RMITEM, QUANTIDADE, QUANTIDADEENTREGUE, "
            "QUANTIDADETRAMITE, DATAPREVENTREGUE, FINALIZADO) VALUES (711, 71, 10, 0, 10, '2026-04-01', '0')",
            "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_SCSTATUS, DATA, FK_COOPERADOR) VALUES (1, 1, 1, '2026-03-01', 5)",
            "INSERT INTO SCITEM (PK_SCITEM, FK_SC, FK_SCITEMSTATUS, FK_PRODUTO, FK_UNIDADEFISICA, QUANTSOLICITADA, "
            "NUMEROITEM) VALUES (11, 1, 1, 'P1', 'UN', 10, 1)",
            "INSERT INTO SCITEMPROGENTREGA (PK_SCITEMPROGENTREGA, FK_SCITEM, QUANTIDADE, QUANTIDADETRAMITE, "
            "QUANTIDADEENTREGUE, DATAPREVENTREGA) VALUES (111, 11, 10, 0, 0, '2026-04-01')",
            "INSERT INTO RMITEMLINKSCITEM (PK_RMITEMLINKSCITEM, FK_SCITEM, FK_RMITEM) VALUES (1, 11, 71)",
            "INSERT INTO RMITEMPROGENTLINK (PK_RMITEMPROGENTLINK, FK_SCITEMPROGENTREGA, FK_RMITEMPROGENTREGA, "
            "QUANTIDADE) VALUES (1, 111, 711, 10)",
        });
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetERPInfo()->IdCooperador = 5;
    }

    QString Texto(const QString& sql)
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), sql)) {
            QStringList partes;
            for (const QVariant& valor : linha)
                partes << kxsql::Text(valor).trimmed();
            linhas << partes.join(QLatin1Char(' '));
        }
        return linhas.join(QLatin1Char('|'));
    }

    int Status() { return Texto("SELECT FK_SCSTATUS FROM SC WHERE PK_SC = 1").toInt(); }
    void PoeStatus(int status) { m_db.Execute({QStringLiteral("UPDATE SC SET FK_SCSTATUS = %1").arg(status)}); }

    TKxTestDatabase m_db;
};

TEST_F(ScProcessosTest, ReleaseGoesThroughTheApprovalGate)
{
    struct Caso {
        const char* Nome;
        bool LimiteEmUso;
        int Resposta;  // to "Deseja Solicitar Autorização?"
        int Final;
    };
    const Caso casos[] = {
        {"no limit for releases", false, 0, 2},
        {"no limit of the user, asks", true, IDYES, 6},
        {"no limit of the user, declines", true, IDNO, 1},
    };
    // The request screen sends whatever it is given.
    TCheckAutorizacao::Telas.Solicitacao = [](TCheckAutorizacao&) { return true; };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        PoeStatus(1);
        m_db.Execute({"DELETE FROM WFALCADAUSO"});
        if (caso.LimiteEmUso)
            m_db.Execute({"INSERT INTO WFALCADAUSO (PK_ALCADAUSO, FK_ALCADATIPO) VALUES (1, 16)"});
        TKxScriptedMessageSink caixas;
        if (caso.Resposta)
            caixas.Answer(caso.Resposta);
        TScFacade::LiberarPorCodigo(1);
        EXPECT_EQ(Status(), caso.Final);
    }
    TCheckAutorizacao::Telas.Solicitacao = nullptr;
    EXPECT_EQ(Texto("SELECT TABLENAME, OPERACAO, PK, FK_COOPERADOR, STATUS, CAMPOSALTERADOS FROM LOGTABLE"),
              "SC L 1 5 L FK_SCSTATUS");
}

TEST_F(ScProcessosTest, StatusesEachProcessAccepts)
{
    struct Caso {
        const char* Nome;
        int Inicial;
        std::function<void(TSC&)> Processo;
        const char* Recusa;
        int Final;
    };
    const char* liberacao = "-Status inválido para liberação de Solicitação de Compras !";
    const auto libera = [](TSC& sc) { TScFacade::EfetuaLiberacao(sc); };
    const auto aguarda = [](TSC& sc) { TScFacade::AguardarLiberacao(sc); };
    const Caso casos[] = {
        {"release open", 1, libera, "", 2},
        {"release waiting", 6, libera, "", 2},
        {"release 7", 7, libera, "", 2},
        {"release released", 2, libera, liberacao, 2},
        {"wait open", 1, aguarda, "", 6},
        {"wait waiting", 6, aguarda, liberacao, 6},
        {"finish", 3, [](TSC& sc) { TScFacade::Finalizar(sc); }, "", 5},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        PoeStatus(caso.Inicial);
        TSC sc;
        ASSERT_TRUE(sc.LoadByPk(1));
        EXPECT_EQ(MensagemDe([&] { caso.Processo(sc); }), QString::fromUtf8(caso.Recusa));
        EXPECT_EQ(Status(), caso.Final);
        EXPECT_EQ(sc.GetFieldAsInteger(TSC::fk_scstatus), caso.Final);
    }
}

TEST_F(ScProcessosTest, CancelGivesTheRequisitionItsQuantityBack)
{
    const QString rm = QStringLiteral(
        "SELECT E.QUANTIDADETRAMITE, R.EMPROCESSOCOMPRA, (SELECT COUNT(*) FROM RMITEMPROGENTLINK) "
        "FROM RMITEMPROGENTREGA E, RM R WHERE E.PK_RMITEMPROGENTREGA = 711 AND R.PK_RM = 7");

    // Refused for its status: the requisition keeps what it had in purchasing.
    PoeStatus(2);
    TSC liberada;
    ASSERT_TRUE(liberada.LoadByPk(1));
    EXPECT_EQ(MensagemDe([&] { TScFacade::Cancelar(liberada); }),
              "-Status inválido para cancelamento de Solicitação de Compras !");
    EXPECT_EQ(Status(), 2);
    EXPECT_EQ(Texto(rm), "10.000000 1 1");

    PoeStatus(1);
    TSC aberta;
    ASSERT_TRUE(aberta.LoadByPk(1));
    TScFacade::Cancelar(aberta);
    EXPECT_EQ(Status(), 8);
    EXPECT_EQ(Texto(rm), "0.000000 0 0");
}

TEST_F(ScProcessosTest, NothingInProcessMayBeCancelledOrReversed)
{
    m_db.Execute({"UPDATE SCITEMPROGENTREGA SET QUANTIDADETRAMITE = 4"});
    TKxScriptedMessageSink caixas;
    PoeStatus(1);
    TSC sc;
    ASSERT_TRUE(sc.LoadByPk(1));
    TScFacade::Cancelar(sc);
    PoeStatus(2);
    ASSERT_TRUE(sc.LoadByPk(1));
    TScFacade::EstornarLiberacao(sc);
    EXPECT_EQ(Status(), 2);
    EXPECT_EQ(caixas.Texts(),
              QStringList({"Atenção, não é possível Cancelar essa S.C., pois existem ítens em trâmite.",
                           "Atenção, não é possível o estorno dessa S.C., pois existem ítens em trâmite."}));
    EXPECT_EQ(Texto(QStringLiteral("SELECT QUANTIDADETRAMITE FROM RMITEMPROGENTREGA")), "10.000000");

    // With nothing in process the reversal opens the request and logs it.
    m_db.Execute({"UPDATE SCITEMPROGENTREGA SET QUANTIDADETRAMITE = 0"});
    ASSERT_TRUE(sc.LoadByPk(1));
    TScFacade::EstornarLiberacao(sc);
    EXPECT_EQ(Status(), 1);
    EXPECT_EQ(Texto("SELECT OPERACAO, STATUS FROM LOGTABLE"), "E E");
}

TEST_F(ScProcessosTest, QuantityInProcessOnAScheduleRow)
{
    TSC sc;
    ASSERT_TRUE(sc.LoadByPk(1));
    TScItemProgEntrega* linha = sc.Itens()->Entrega();
    TScHandle::AtualizaQuantidadeTramite(*linha, nullptr, nullptr, Dec("5"), false, true);
    EXPECT_EQ(Texto("SELECT QUANTIDADETRAMITE FROM SCITEMPROGENTREGA"), "0.0000");
    TScHandle::AtualizaQuantidadeTramite(*linha, nullptr, nullptr, Dec("5"), false, false);
    EXPECT_EQ(Texto("SELECT QUANTIDADETRAMITE FROM SCITEMPROGENTREGA"), "5.0000");
    TScHandle::AtualizaQuantidadeTramite(*linha, nullptr, nullptr, Dec("3"), true, false);
    EXPECT_EQ(Texto("SELECT QUANTIDADETRAMITE FROM SCITEMPROGENTREGA"), "2.0000");
}

TEST_F(ScProcessosTest, RequestStatusFromWhatItsItemsDelivered)
{
    m_db.Execute({
        "INSERT INTO SCITEM (PK_SCITEM, FK_SC, FK_SCITEMSTATUS, FK_PRODUTO, FK_UNIDADEFISICA, QUANTSOLICITADA, "
        "NUMEROITEM) VALUES (12, 1, 1, 'P1', 'UN', 10, 2)",
        "INSERT INTO SCITEMPROGENTREGA (PK_SCITEMPROGENTREGA, FK_SCITEM, QUANTIDADE, QUANTIDADETRAMITE, "
        "QUANTIDADEENTREGUE, DATAPREVENTREGA) VALUES (121, 12, 10, 0, 0, '2026-04-01')",
    });
    struct Caso {
        const char* Nome;
        const char* Entregue11;
        const char* Entregue12;
        int Inicial;
        int Final;
    };
    const Caso casos[] = {
        {"both partly", "4", "5", 2, 2},
        {"both partly, kept", "4", "5", 3, 3},
        {"one full, one none", "10", "0", 2, 3},
        {"both full", "10", "10", 3, 4},
        {"none", "0", "0", 3, 2},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        PoeStatus(caso.Inicial);
        m_db.Execute({QStringLiteral("UPDATE SCITEMPROGENTREGA SET QUANTIDADEENTREGUE = %1 WHERE FK_SCITEM = 11")
                          .arg(QString::fromLatin1(caso.Entregue11)),
                      QStringLiteral("UPDATE SCITEMPROGENTREGA SET QUANTIDADEENTREGUE = %1 WHERE FK_SCITEM = 12")
                          .arg(QString::fromLatin1(caso.Entregue12))});
        TSC sc;
        ASSERT_TRUE(sc.LoadByPk(1));
        TScHandle::AtualizaStatus(sc);
        EXPECT_EQ(Status(), caso.Final);
    }

    // A single item delivered in full: the request is served and the row finished.
    m_db.Execute({"DELETE FROM SCITEMPROGENTREGA WHERE FK_SCITEM = 12", "DELETE FROM SCITEM WHERE PK_SCITEM = 12",
                  "UPDATE SCITEMPROGENTREGA SET QUANTIDADEENTREGUE = 10"});
    PoeStatus(2);
    TSC sc;
    ASSERT_TRUE(sc.LoadByPk(1));
    TScHandle::AtualizaStatusItem(*sc.Itens());
    sc.Itens()->ApplyUpdates(0);
    TScHandle::AtualizaStatus(sc);
    EXPECT_EQ(Status(), 4);
    EXPECT_EQ(Texto("SELECT FK_SCITEMSTATUS FROM SCITEM"), "3");
    EXPECT_FALSE(Texto("SELECT DATAFINALIZADO FROM SCITEMPROGENTREGA").isEmpty());
}

// The delivered quantity used to be the order row's running total, so a
// second partial receipt of the same row counted the first one again.
TEST_F(ScProcessosTest, TwoPartialReceiptsOfOneOrderRowCountEachOnce)
{
    // Request row 111 (10, all in process) is served by order row 900; notes
    // 70 and 71 receive 4 and 3 of it.
    m_db.Execute({
        "UPDATE SC SET FK_SCSTATUS = 2",
        "UPDATE SCITEMPROGENTREGA SET QUANTIDADETRAMITE = 10",
        "INSERT INTO SCITEMPROGENTLINKITEMPEDIDO (PK_SCITEMPROGENTLINKITEMPEDIDO, FK_ITEMPROGRAMACAOENTREGA, "
        "FK_SCITEMPROGENTREGA, QUANTIDADE) VALUES (1, 900, 111, 10)",
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA) VALUES (70, 1)",
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA) VALUES (71, 1)",
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO) VALUES (701, 70, 'P1')",
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO) VALUES (711, 71, 'P1')",
        "INSERT INTO ITEMPROGENTREGANOTALINK (PK_ITEMPROGENTREGANOTALINK, FK_ITEMNOTA, FK_ITEMPROGRAMACAOENTREGA, "
        "QUANTENTREGUE) VALUES (1, 701, 900, 4)",
        "INSERT INTO ITEMPROGENTREGANOTALINK (PK_ITEMPROGENTREGANOTALINK, FK_ITEMNOTA, FK_ITEMPROGRAMACAOENTREGA, "
        "QUANTENTREGUE) VALUES (2, 711, 900, 3)",
    });
    const QString linha = QStringLiteral(
        "SELECT E.QUANTIDADEENTREGUE, E.QUANTIDADETRAMITE, I.FK_SCITEMSTATUS, S.FK_SCSTATUS "
        "FROM SCITEMPROGENTREGA E, SCITEM I, SC S WHERE I.PK_SCITEM = E.FK_SCITEM AND S.PK_SC = I.FK_SC");
    TScHandle::AtualizaEntregas(70, false);
    EXPECT_EQ(Texto(linha), "4.0000 6.0000 2 3");
    TScHandle::AtualizaEntregas(71, false);
    EXPECT_EQ(Texto(linha), "7.0000 3.0000 2 3");
    // Note 71 undone.
    TScHandle::AtualizaEntregas(71, true);
    EXPECT_EQ(Texto(linha), "4.0000 6.0000 2 3");
}

}  // namespace
