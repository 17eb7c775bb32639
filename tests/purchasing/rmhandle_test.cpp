// The requisition processes: release at once or by priority with the
// reservations it makes, reversal, close, the served and in-process
// quantities of a delivery line with the item status they give, the
// requisition status after a service, and the priority swap.
#include "rm.h"
#include "rmhandle.h"
#include "rmitem.h"
#include "rmitemprogentrega.h"
#include "sc.h"
#include "scitem.h"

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

// Unlike a marker text, success here returns an empty QString. Cases therefore expect "" when
// nothing is refused.
QString MensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxError& error) {
        return error.Message();
    }
    return QString();
}

// Company 1 with stock place 1; product P1 kept in UN, bought also in CX12 of
// 12; purpose 1. Requisitions are made by Rm(): one item of 10 (key
// rm * 10 + 1) with the delivery lines given.
class RmHandleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // UN gets factor 1 and CX12 factor 12, the product's stock and purchase units. The
        // purchase test asks in UN against a request item in CX12.
        m_db.Execute({
            "UPDATE FATUNIDADEFISICA SET FATOR = 1 WHERE PK_UNIDADEFISICA = 'UN'",
            "INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('CX12', 'CAIXA', 12)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA) "
            "VALUES ('P1', 'PARAFUSO', 'UN', 'CX12')",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)",
            "INSERT INTO RMFINALIDADE (PK_RMFINALIDADE, DESCRICAO) VALUES (1, 'CONSUMO')",
        });
        RunTimeSession()->SetCompany(1);
    }

    // A requisition of one item of 10 with delivery lines of the quantities
    // (keys item * 10 + 1, + 2, ...), each with what is delivered and in process.
    struct Linha {
        const char* Quantidade;
        const char* Entregue;
        const char* Tramite;
    };
    // Keys follow the requisition number: for rm 2, the item is 21 and its lines are 211, 212 and
    // so on. Every line is due 2026-04-01 and unfinished. The extra statement runs last in the
    // same Execute, so it can update or refer to the rows just inserted.
    void Rm(int rm, int status, const QList<Linha>& linhas, const QString& extra = QString())
    {
        QStringList sql = {
            QStringLiteral("INSERT INTO RM (PK_RM, FK_EMPRESA, FK_RMSTATUS, FK_RMFINALIDADE, DATA, SOLICITANTE, "
                           "FK_LOCALESTOQUEORIGEM, EMPROCESSOCOMPRA, EMPROCESSOPRODUCAO) "
                           "VALUES (%1, 1, %2, 1, '2026-03-01', 'ANA', 1, '0', '0')")
                .arg(rm)
                .arg(status),
            QStringLiteral("INSERT INTO RMITEM (PK_RMITEM, FK_RM, FK_PRODUTO, FK_UNIDADEFISICA, QUANTIDADE, "
                           "FK_RMITEMSTATUS, QUANTATENDIDA) VALUES (%1, %2, 'P1', 'UN', 10, 1, 0)")
                .arg(rm * 10 + 1)
                .arg(rm),
        };
        int n = 0;
        for (const Linha& linha : linhas) {
            ++n;
            sql << QStringLiteral("INSERT INTO RMITEMPROGENTREGA (PK_RMITEMPROGENTREGA, FK_RMITEM, QUANTIDADE, "
                                  "QUANTIDADEENTREGUE, QUANTIDADETRAMITE, DATAPREVENTREGUE, FINALIZADO) "
                                  "VALUES (%1, %2, %3, %4, %5, '2026-04-01', '0')")
                       .arg((rm * 10 + 1) * 10 + n)
                       .arg(rm * 10 + 1)
                       .arg(QString::fromLatin1(linha.Quantidade), QString::fromLatin1(linha.Entregue),
                            QString::fromLatin1(linha.Tramite));
        }
        if (!extra.isEmpty())
            sql << extra;
        m_db.Execute(sql);
    }

    // A result with no rows gives "", which the tests use to check for absence or a NULL single
    // value.
    QString Texto(const QString& sql, const QVariantMap& params = {})
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), sql, params)) {
            QStringList partes;
            for (const QVariant& valor : linha)
                partes << kxsql::Text(valor).trimmed();
            linhas << partes.join(QLatin1Char(' '));
        }
        return linhas.join(QLatin1Char('|'));
    }

    // A missing requisition yields "", which toInt reads as 0.
    int Status(int rm) { return Texto(QStringLiteral("SELECT FK_RMSTATUS FROM RM WHERE PK_RM = %1").arg(rm)).toInt(); }

    void Config(const QString& coluna, const char* valor)
    {
        // The UPDATE has no WHERE, so every CONFIGGERAL row gets the value. A null pointer writes
        // SQL NULL; any other value is quoted into the SQL text.
        m_db.Execute({QStringLiteral("UPDATE CONFIGGERAL SET %1 = %2")
                          .arg(coluna, valor ? QStringLiteral("'%1'").arg(QString::fromLatin1(valor))
                                             : QStringLiteral("NULL"))});
    }

    TKxTestDatabase m_db;
};

TEST_F(RmHandleTest, ReleaseAcceptsOpenWaitingAndCancelledOnly)
{
    struct Caso {
        int Status;
        const char* Recusa;
        int Final;
    };
    const Caso casos[] = {
        {1, "", 2},
        {6, "", 2},
        {7, "", 2},
        {2, "-Status inválido para liberação de Requisição !", 2},
        {3, "-Status inválido para liberação de Requisição !", 3},
        {5, "-Status inválido para liberação de Requisição !", 5},
    };
    // Each case uses a new key, 1 to 6, so case k releases requisition k.
    int chave = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Status);
        ++chave;
        Rm(chave, caso.Status, {{"10", "0", "0"}});
        TRm rm;
        ASSERT_TRUE(rm.LoadByPk(chave));
        EXPECT_EQ(MensagemDe([&] { TRmFacade::LiberaRM(rm); }), QString::fromUtf8(caso.Recusa));
        EXPECT_EQ(Status(chave), caso.Final);
        // The loaded record is checked as well as the row, so the in-memory status matches what
        // was stored.
        EXPECT_EQ(rm.GetFieldAsInteger(TRm::fk_RmStatus), caso.Final);
    }
    // Requisition 1, released from status 1, gets an approval date. Requisition 4 started at 2,
    // was refused and stays without one.
    EXPECT_FALSE(Texto("SELECT DATAAPROVACAO FROM RM WHERE PK_RM = 1").isEmpty());
    EXPECT_TRUE(Texto("SELECT DATAAPROVACAO FROM RM WHERE PK_RM = 4").isEmpty());
}

TEST_F(RmHandleTest, ReleaseByPriorityNeedsTheRequisitionInTheListAndRenumbersTheRest)
{
    Config(QStringLiteral("UTILIZAPRIORIDADERM"), "1");
    // The sink records each message box shown during the test, which lets Count and Last check
    // what the user was told.
    TKxScriptedMessageSink caixas;

    // An empty list changes nothing and says nothing.
    Rm(1, 1, {{"10", "0", "0"}});
    TRm rm1;
    ASSERT_TRUE(rm1.LoadByPk(1));
    TRmFacade::LiberaRM(rm1);
    EXPECT_EQ(Status(1), 1);
    EXPECT_EQ(caixas.Count(), 0);

    // Requisitions 2, 3, 4 of sales order 50 with priorities 1, 2, 3.
    m_db.Execute({"INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, NUMERO) VALUES (50, 1, '500')"});
    for (int rm = 2; rm <= 4; ++rm)
        Rm(rm, 1, {{"10", "0", "0"}},
           QStringLiteral("UPDATE RM SET FK_PEDIDONOTA = 50 WHERE PK_RM = %1").arg(rm));
    m_db.Execute({"INSERT INTO RMPRIORIDADE (FK_RM, PRIORIDADE) VALUES (2, 1)",
                  "INSERT INTO RMPRIORIDADE (FK_RM, PRIORIDADE) VALUES (3, 2)",
                  "INSERT INTO RMPRIORIDADE (FK_RM, PRIORIDADE) VALUES (4, 3)"});

    // Requisition 1 is missing from the list: told, not released.
    TRmFacade::LiberaRM(rm1);
    EXPECT_EQ(Status(1), 1);
    ASSERT_EQ(caixas.Count(), 1);
    EXPECT_EQ(caixas.Last().Text, "Liberação cancelada, Esta RM tem prioridade Inferior a outra(s). ");

    // Requisition 3 is in it: released, and the others numbered again in
    // their order (the list used to be renumbered as if the first had left).
    TRm rm3;
    ASSERT_TRUE(rm3.LoadByPk(3));
    TRmFacade::LiberaRM(rm3);
    EXPECT_EQ(Status(3), 2);
    // After 3 leaves, the pending ones keep their order and close the gap: 2 keeps 1, and 4 moves
    // from 3 to 2.
    EXPECT_EQ(Texto("SELECT P.FK_RM, P.PRIORIDADE FROM RMPRIORIDADE P INNER JOIN RM R ON (R.PK_RM = P.FK_RM) "
                    "WHERE R.FK_RMSTATUS = 1 ORDER BY P.PRIORIDADE, P.FK_RM"),
              "2 1|4 2");

    // The first of the list released: the next one is first.
    TRm rm2;
    ASSERT_TRUE(rm2.LoadByPk(2));
    TRmFacade::LiberaRM(rm2);
    EXPECT_EQ(Status(2), 2);
    EXPECT_EQ(Texto("SELECT P.FK_RM, P.PRIORIDADE FROM RMPRIORIDADE P INNER JOIN RM R ON (R.PK_RM = P.FK_RM) "
                    "WHERE R.FK_RMSTATUS = 1"),
              "4 1");
    // Neither successful release showed a box; the only one is the refusal of requisition 1.
    EXPECT_EQ(caixas.Count(), 1);
}

TEST_F(RmHandleTest, ReservationsAtReleaseAndWhatAReversalTakesBack)
{
    struct Caso {
        const char* ReservaAoLiberar;
        const char* Isolada;
        const char* AposLiberar;
        const char* AposEstorno;
    };
    // With RESERVAAOLIBERARRM unset, the reservation stays after reversal. With "1" and a
    // non-isolated reservation, reversal removes it. With "0", or with the isolated setting at
    // "1", no reservation is made.
    const Caso casos[] = {
        {nullptr, nullptr, "11 1 P1 10.000000 RM", "11 1 P1 10.000000 RM"},
        {"1", "0", "11 1 P1 10.000000 RM", ""},
        {"0", "0", "", ""},
        {"1", "1", "", ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.ReservaAoLiberar ? caso.ReservaAoLiberar : "empty");
        // Children are deleted before parents, so every case starts from empty tables and can
        // reuse key 1.
        m_db.Execute({"DELETE FROM PRODUTORESERVAITEM", "DELETE FROM RMITEMPROGENTREGA", "DELETE FROM RMITEM",
                      "DELETE FROM RM"});
        Config(QStringLiteral("RESERVAAOLIBERARRM"), caso.ReservaAoLiberar);
        Config(QStringLiteral("RMRESERVAISOLADA"), caso.Isolada);
        Rm(1, 1, {{"10", "0", "0"}});
        const QString reservas = QStringLiteral(
            "SELECT FK_ITEMPEDIDONOTA, FK_LOCALESTOQUE, FK_PRODUTO, QTDRESERVA, ORIGEM FROM PRODUTORESERVAITEM");
        TRm rm;
        ASSERT_TRUE(rm.LoadByPk(1));
        TRmFacade::LiberaRM(rm);
        // A made reservation reads "11 1 P1 10.000000 RM": item 11, stock place 1 (the
        // requisition's origin place), the product, the item's 10 and origin RM.
        EXPECT_EQ(Texto(reservas), QString::fromLatin1(caso.AposLiberar));
        TRmFacade::EstornaLiberacao(rm);
        // Reversal returns the requisition to status 1 in every case.
        EXPECT_EQ(Status(1), 1);
        EXPECT_EQ(Texto(reservas), QString::fromLatin1(caso.AposEstorno));
    }
}

TEST_F(RmHandleTest, ReversalAndWaitRefuseOtherStatuses)
{
    Rm(1, 1, {{"10", "0", "0"}});
    Rm(2, 2, {{"10", "0", "0"}});
    TRm rm1;
    TRm rm2;
    ASSERT_TRUE(rm1.LoadByPk(1));
    ASSERT_TRUE(rm2.LoadByPk(2));
    // Reversal refuses the open requisition 1. Waiting refuses the released requisition 2 with the
    // release message.
    EXPECT_EQ(MensagemDe([&] { TRmFacade::EstornaLiberacao(rm1); }), "-Status inválido para Estorno de Liberação !");
    EXPECT_EQ(MensagemDe([&] { TRmFacade::AguardaLiberacao(rm2); }), "-Status inválido para liberação de Requisição !");
    // Waiting puts the open requisition into status 6, and the released one is untouched.
    TRmFacade::AguardaLiberacao(rm1);
    EXPECT_EQ(Status(1), 6);
    EXPECT_EQ(Status(2), 2);
}

TEST_F(RmHandleTest, CloseFreesWhatTheOpenItemsDidNotConsume)
{
    // A released requisition with 4 of 10 served and a reservation of 10 of which 4 are consumed.
    // Its item is then set to status 2, partly served.
    Rm(1, 2, {{"10", "4", "0"}},
       "INSERT INTO PRODUTORESERVAITEM (PK_PRODUTORESERVAITEM, FK_ITEMPEDIDONOTA, FK_PRODUTO, FK_LOCALESTOQUE, "
       "QTDRESERVA, QTDBAIXADO, ORIGEM) VALUES (1, 11, 'P1', 1, 10, 4, 'RM')");
    m_db.Execute({"UPDATE RMITEM SET FK_RMITEMSTATUS = 2 WHERE PK_RMITEM = 11"});
    TRm rm;
    ASSERT_TRUE(rm.LoadByPk(1));
    TRmFacade::FinalizaRM(rm);
    EXPECT_EQ(Status(1), 5);
    // Closing keeps only the consumed 4. The 6 reserved and not consumed are freed.
    EXPECT_EQ(Texto("SELECT QTDRESERVA FROM PRODUTORESERVAITEM"), "4.000000");
}

TEST_F(RmHandleTest, DeliveryLineBookkeeping)
{
    struct Caso {
        const char* Nome;
        QList<Linha> Linhas;
        const char* Quantidade;
        bool Atendimento;
        bool Estorno;
        const char* Linha1;  // Entregue Tramite Finalizado
        int StatusItem;
    };
    // Serving 5 of 10 leaves the line open and the item at 2. Serving the remaining 5 finishes the
    // line, and the item reaches 3. Serving the first of two lines finishes that line but keeps
    // the item at 2. Asking 15 with 4 delivered puts only the 6 still due in process. Reversing 8
    // with 5 in process stops at 0.
    const Caso casos[] = {
        {"serve 5 of 10", {{"10", "0", "0"}}, "5", true, false, "5.000000 0.000000 0", 2},
        {"serve the other 5", {{"10", "5", "0"}}, "5", true, false, "10.000000 0.000000 1", 3},
        {"serve the first of two lines", {{"5", "0", "0"}, {"5", "0", "0"}}, "5", true, false,
         "5.000000 0.000000 1", 2},
        {"ask 15 with 4 delivered", {{"10", "4", "0"}}, "15", false, false, "4.000000 6.000000 0", 1},
        {"reverse 8 with 5 in process", {{"10", "0", "5"}}, "8", false, true, "0.000000 0.000000 0", 1},
    };
    int chave = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        ++chave;
        Rm(chave, 2, caso.Linhas);
        TRm rm;
        ASSERT_TRUE(rm.LoadByPk(chave));
        // A null request-items pointer means no purchase-request link is made. The last argument
        // is the case's first delivery line, (chave * 10 + 1) * 10 + 1.
        TRMHandle::AtualizaEntrega(*rm.Itens(), nullptr, Dec(caso.Quantidade), caso.Atendimento, caso.Estorno,
                                   (chave * 10 + 1) * 10 + 1);
        EXPECT_EQ(Texto(QStringLiteral("SELECT QUANTIDADEENTREGUE, QUANTIDADETRAMITE, FINALIZADO "
                                       "FROM RMITEMPROGENTREGA WHERE PK_RMITEMPROGENTREGA = %1")
                            .arg((chave * 10 + 1) * 10 + 1)),
                  QString::fromLatin1(caso.Linha1));
        EXPECT_EQ(Texto(QStringLiteral("SELECT FK_RMITEMSTATUS FROM RMITEM WHERE PK_RMITEM = %1").arg(chave * 10 + 1))
                      .toInt(),
                  caso.StatusItem);
    }
    // A finished line gets the day it finished; the requisition shows what is in purchasing.
    EXPECT_FALSE(Texto("SELECT DATAFINALIZADO FROM RMITEMPROGENTREGA WHERE PK_RMITEMPROGENTREGA = 211").isEmpty());
    // Requisition 4 had 6 put in process, and requisition 5 had its in-process quantity taken back
    // to 0.
    EXPECT_EQ(Texto("SELECT EMPROCESSOCOMPRA FROM RM WHERE PK_RM = 4"), "1");
    EXPECT_EQ(Texto("SELECT EMPROCESSOCOMPRA FROM RM WHERE PK_RM = 5"), "0");
}

// The item status used to follow only the line just served, so an item whose
// first of two lines was served read as served and its second line was never
// offered again.
TEST_F(RmHandleTest, ItemWithAnOpenSecondLineStaysPartlyServed)
{
    Rm(1, 2, {{"5", "0", "0"}, {"5", "0", "0"}});
    TRm rm;
    ASSERT_TRUE(rm.LoadByPk(1));
    TRMHandle::AtualizaEntrega(*rm.Itens(), nullptr, Dec("5"), true, false, 111);
    EXPECT_EQ(Texto("SELECT FK_RMITEMSTATUS, QUANTATENDIDA FROM RMITEM WHERE PK_RMITEM = 11"), "2 5.000000");
    TRMHandle::AtualizaEntrega(*rm.Itens(), nullptr, Dec("5"), true, false, 112);
    EXPECT_EQ(Texto("SELECT FK_RMITEMSTATUS, QUANTATENDIDA FROM RMITEM WHERE PK_RMITEM = 11"), "3 10.000000");
}

TEST_F(RmHandleTest, PurchaseAskedThroughARequestItemInAnotherUnit)
{
    // 5 units asked of purchasing for request item 71, bought in CX of 12.
    Rm(1, 2, {{"10", "0", "0"}});
    m_db.Execute({
        "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_SCSTATUS, DATA, FK_COOPERADOR) VALUES (7, 1, 2, '2026-03-01', 1)",
        "INSERT INTO SCITEM (PK_SCITEM, FK_SC, FK_SCITEMSTATUS, FK_PRODUTO, FK_UNIDADEFISICA, QUANTSOLICITADA, "
        "NUMEROITEM) VALUES (71, 7, 1, 'P1', 'CX12', 60, 1)",
    });
    TRm rm;
    ASSERT_TRUE(rm.LoadByPk(1));
    TSC sc;
    ASSERT_TRUE(sc.LoadByPk(7));
    // The request items of SC 7 are passed in, so the 5 units asked of purchasing are linked to
    // request item 71.
    TRMHandle::AtualizaEntrega(*rm.Itens(), sc.Itens(), Dec("5"), false, false, 111);
    EXPECT_EQ(Texto("SELECT E.QUANTIDADE, E.DATAPREVENTREGA, L.FK_RMITEMPROGENTREGA, L.QUANTIDADE "
                    "FROM SCITEMPROGENTREGA E INNER JOIN RMITEMPROGENTLINK L "
                    "ON (L.FK_SCITEMPROGENTREGA = E.PK_SCITEMPROGENTREGA) WHERE E.FK_SCITEM = 71"),
              "60.0000 2026-04-01 111 60.000000");
    EXPECT_EQ(Texto("SELECT QUANTIDADETRAMITE FROM RMITEMPROGENTREGA WHERE PK_RMITEMPROGENTREGA = 111"), "5.000000");

    // Taking it back removes the links.
    TSC outra;
    // A freshly loaded request is passed for taking the purchase back.
    ASSERT_TRUE(outra.LoadByPk(7));
    TRMHandle::AtualizaEntrega(*rm.Itens(), outra.Itens(), Dec("5"), false, true, 111);
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM RMITEMPROGENTLINK"), "0");
    EXPECT_EQ(Texto("SELECT QUANTIDADETRAMITE FROM RMITEMPROGENTREGA WHERE PK_RMITEMPROGENTREGA = 111"), "0.000000");
}

TEST_F(RmHandleTest, RequisitionStatusAfterAService)
{
    struct Caso {
        const char* Nome;
        QList<int> Itens;
        int Inicial;
        int Final;
    };
    // Only the single untouched item keeps the requisition at 2. Two untouched items, or any
    // partly served item, give 3. Only fully served items give 4.
    const Caso casos[] = {
        {"two untouched items", {1, 1}, 2, 3},
        {"two served items", {3, 3}, 2, 4},
        {"one served, one partly", {3, 2}, 2, 3},
        {"one untouched item", {1}, 2, 2},
        {"one partly served item", {2}, 2, 3},
        {"one served item", {3}, 2, 4},
    };
    int chave = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        ++chave;
        // The requisition is made without delivery lines. Its default item is deleted and replaced
        // by items with the case's statuses, keyed chave * 10 + 1, + 2 and so on.
        Rm(chave, caso.Inicial, {});
        m_db.Execute({QStringLiteral("DELETE FROM RMITEM WHERE FK_RM = %1").arg(chave)});
        int n = 0;
        for (int status : caso.Itens)
            m_db.Execute({QStringLiteral("INSERT INTO RMITEM (PK_RMITEM, FK_RM, FK_PRODUTO, FK_UNIDADEFISICA, "
                                         "QUANTIDADE, FK_RMITEMSTATUS) VALUES (%1, %2, 'P1', 'UN', 1, %3)")
                              .arg(chave * 10 + ++n)
                              .arg(chave)
                              .arg(status)});
        // The reason text is stored on the requisition along with the new status.
        TRMHandle::AtualizaStatus(chave, QStringLiteral("FALTOU"));
        EXPECT_EQ(Status(chave), caso.Final);
        EXPECT_EQ(Texto(QStringLiteral("SELECT MOTIVO FROM RM WHERE PK_RM = %1").arg(chave)), "FALTOU");
    }
}

TEST_F(RmHandleTest, PrioritySwapIsBothOrNeither)
{
    Rm(1, 1, {});
    Rm(2, 1, {});
    m_db.Execute({"INSERT INTO RMPRIORIDADE (FK_RM, PRIORIDADE) VALUES (1, 1)",
                  "INSERT INTO RMPRIORIDADE (FK_RM, PRIORIDADE) VALUES (2, 2)"});
    // The arguments are read as pairs of requisition and priority: requisition 1 gets 2 and
    // requisition 2 gets 1.
    TRMHandle::TrocaPrioridade(1, 1, 2, 2);
    EXPECT_EQ(Texto("SELECT FK_RM, PRIORIDADE FROM RMPRIORIDADE ORDER BY FK_RM"), "1 2|2 1");
    {
        TKxTransacao transacao;
        TRMHandle::TrocaPrioridade(2, 1, 1, 2);
        // rolled back with the caller's transaction
    }
    EXPECT_EQ(Texto("SELECT FK_RM, PRIORIDADE FROM RMPRIORIDADE ORDER BY FK_RM"), "1 2|2 1");
    // The first ';'-separated part of TextoStatus lists the seven status codes.
    EXPECT_EQ(TRmFacade::TextoStatus().section(QLatin1Char(';'), 0, 0), "1,2,3,4,5,6,7");
}

TEST_F(RmHandleTest, AReceivedOrderTakesItsQuantityOffWhatIsInProcess)
{
    // Line 111 has 8 in purchasing: request item 71 went into order item 801
    // (5) directly and, through quotation item 901, into order item 802 (5).
    Rm(1, 2, {{"10", "0", "8"}});
    m_db.Execute({
        "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_SCSTATUS, DATA, FK_COOPERADOR) VALUES (7, 1, 2, '2026-03-01', 1)",
        "INSERT INTO SCITEM (PK_SCITEM, FK_SC, FK_PRODUTO, FK_UNIDADEFISICA, QUANTSOLICITADA) VALUES (71, 7, 'P1', "
        "'UN', 10)",
        "INSERT INTO RMITEMLINKSCITEM (PK_RMITEMLINKSCITEM, FK_SCITEM, FK_RMITEM) VALUES (1, 71, 11)",
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA) VALUES (80, 1)",
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA) VALUES (81, 1)",
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, QUANTIDADE) VALUES (801, 80, 'P1', 5)",
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, QUANTIDADE) VALUES (802, 81, 'P1', 5)",
        "INSERT INTO SCITEMLINKITEMPEDIDO (PK_SCITEMLINKITEMPEDIDO, FK_SCITEM, FK_ITEMPEDIDONOTA) VALUES (1, 71, 801)",
        "INSERT INTO COTACAO (PK_COTACAO, FK_EMPRESA, FK_COTACAOSTATUS) VALUES (90, 1, 1)",
        "INSERT INTO COTACAOITEM (PK_COTACAOITEM, FK_COTACAO, FK_PRODUTO, QUANTIDADE) VALUES (901, 90, 'P1', 5)",
        "INSERT INTO SCITEMLINKCOTACAOITEM (PK_SCITEMLINKCOTACAOITEM, FK_SCITEM, FK_COTACAOITEM) VALUES (1, 71, 901)",
        "INSERT INTO COTACAOITEMLINKITEMPEDIDO (PK_SCITEMLINKITEMPEDIDO, FK_COTACAOITEM, FK_ITEMPEDIDONOTA) "
        "VALUES (1, 901, 802)",
    });
    TRMHandle::AvisaRecebimento(80);
    EXPECT_EQ(Texto("SELECT QUANTIDADETRAMITE FROM RMITEMPROGENTREGA WHERE PK_RMITEMPROGENTREGA = 111"), "3.000000");
    // Never below nothing.
    TRMHandle::AvisaRecebimento(81);
    EXPECT_EQ(Texto("SELECT QUANTIDADETRAMITE FROM RMITEMPROGENTREGA WHERE PK_RMITEMPROGENTREGA = 111"), "0.000000");
}

TEST_F(RmHandleTest, ReleaseThroughTheApprovalLimit)
{
    // No limit kept for requisition releases: released at once.
    Rm(1, 1, {{"10", "0", "0"}});
    TRm rm;
    ASSERT_TRUE(rm.LoadByPk(1));
    // With no limit row for requisition releases, MontaResumoItensRM releases at once and still
    // returns false.
    EXPECT_FALSE(TRmFacade::MontaResumoItensRM(rm));
    EXPECT_EQ(Status(1), 2);

    // A limit kept and the user without one, declining to ask: nothing changes.
    Rm(2, 1, {{"10", "0", "0"}});
    // This row marks limit kind 14 as used, so the next release goes through the limit check.
    m_db.Execute({"INSERT INTO WFALCADAUSO (PK_ALCADAUSO, FK_ALCADATIPO) VALUES (1, 14)"});
    // The scripted sink answers IDNO to the first box shown, which is the only one counted.
    TKxScriptedMessageSink caixas({IDNO});
    TRm outra;
    ASSERT_TRUE(outra.LoadByPk(2));
    EXPECT_FALSE(TRmFacade::MontaResumoItensRM(outra));
    EXPECT_EQ(Status(2), 1);
    EXPECT_EQ(caixas.Count(), 1);
}

}  // namespace
