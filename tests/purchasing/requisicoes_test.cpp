// Material requisitions as records: what a new one starts with, the guard on
// requisitions past status 1, the delivery and cost-centre lines that must
// add up to the item, and the release order of requisitions from sales orders.
#include "compras.h"
#include "rm.h"
#include "rmdao.h"
#include "rmitem.h"
#include "rmitemcusto.h"
#include "rmitemprogentrega.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "runtimesession.h"
#include "testdatabase.h"
#include "kxsql.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }
inline void PrintTo(const TKxDecimal& value, std::ostream* os) { *os << value.ToString().toStdString(); }

namespace {

// Parses the text into a decimal. The result of TryParse is ignored, so a text that does not parse
// gives a default-constructed TKxDecimal. Every caller passes plain numbers such as "10" or "6".
TKxDecimal Dec(const char* texto)
{
    TKxDecimal valor;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &valor);
    return valor;
}

// Returns the message of an EKxError thrown by the action, or the marker text when the action
// returns normally. Expected messages are compared whole, including their leading "-". Exceptions
// of other types are not caught here and reach gtest.
QString MensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxError& error) {
        return error.Message();
    }
    return QStringLiteral("<no exception>");
}

// Company 1 is the session company; product P1 is kept in UN and belongs to
// cost centre 10 in company 1; purpose 1 and cost centre 10 exist.
class RequisicoesTest : public ::testing::Test {
protected:
    // The product-cost-centre row refers to both P1 and centre 10. It marks centre 10 as the
    // default for company 1, and HeaderChecks expects that centre on a per-item cost line.
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE) "
            "VALUES ('P1', 'PARAFUSO SEXTAVADO', 'PARAFUSO', 'UN')",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, DESCRICAO, FK_EMPRESAS) VALUES (10, 'FABRICA', 1)",
            "INSERT INTO FATCCPRODUTO (PK_CCPRODUTO, FK_PRODUTO, FK_CENTROCUSTO, FK_EMPRESAS, PADRAO) "
            "VALUES (1, 'P1', 10, 1, '1')",
            "INSERT INTO RMFINALIDADE (PK_RMFINALIDADE, DESCRICAO) VALUES (1, 'CONSUMO')",
        });
        // A new TRm takes this company as fk_empresa, which the first test checks.
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetERPInfo()->NomeCooperador = QStringLiteral("ANA");
    }

    // Returns -1 when the query yields no row, so an absent row differs from a count of 0. A NULL
    // in the first cell, such as MAX over no rows, converts to 0 under QVariant::toLongLong.
    qint64 Valor(const QString& sql, const QVariantMap& params = {})
    {
        const QVector<kxsql::TRow> linhas = kxsql::Select(m_db.Connection(), sql, params);
        return linhas.isEmpty() ? -1 : linhas[0][0].toLongLong();
    }

    // A new requisition with one item of the quantity; no delivery lines.
    void Nova(TRm& rm, const char* quantidade)
    {
        // The requisition is loaded by key -1 before Append, and the following steps fill the
        // appended header.
        rm.LoadByPk(-1);
        rm.Append();
        rm.SetFieldAsString(TRm::solicitante, QStringLiteral("ANA"));
        rm.SetFieldAsInteger(TRm::fk_rmfinalidade, 1);
        rm.SetFieldAsInteger(TRm::fk_centrocusto, 10);
        // The item is appended but not posted here. HeaderChecks posts or cancels it itself; the
        // other tests leave it open and call Salva.
        TRmItem* item = rm.Itens();
        item->Append();
        item->SetFieldAsString(TRmItem::fk_produto, QStringLiteral("P1"));
        item->SetFieldDecimal(TRmItem::quantidade, Dec(quantidade));
    }

    // Post, ApplyUpdates and Commit run in that order inside one TKxTransacao. If Post or
    // ApplyUpdates throws, Commit is not reached and the transaction's destructor runs
    // uncommitted. MensagemDe then returns the thrown message, which is what HeaderChecks reads.
    static void Salva(TRm& rm)
    {
        TKxTransacao transacao;
        rm.Post();
        rm.ApplyUpdates(0);
        transacao.Commit();
    }

    // Every direct query in these tests, including Valor, goes through this database's connection.
    TKxTestDatabase m_db;
};

TEST_F(RequisicoesTest, ANewRequisitionStartsOpenTodayInTheSessionCompany)
{
    TRm rm;
    Nova(rm, "10");
    EXPECT_EQ(rm.GetFieldAsInteger(TRm::fk_RmStatus), 1);
    EXPECT_EQ(rm.GetFieldAsInteger(TRm::fk_empresa), 1);
    // Compares against the database's DATE(), not the machine clock, so both sides agree on what
    // "today" is.
    EXPECT_EQ(rm.GetFieldAsDateTime(TRm::data).date(), m_db.Connection()->DATE());
    EXPECT_EQ(rm.GetFieldAsString(TRm::emProcessoCompra), "0");
    EXPECT_EQ(rm.GetFieldAsString(TRm::emProcessoProducao), "0");
    // The product sets the item's unit to its stock unit.
    EXPECT_EQ(rm.Itens()->GetFieldAsString(TRmItem::fk_unidadefisica).trimmed(), "UN");
    // Everything above is checked on the unsaved record. From here on the rows are read back from
    // the database.
    Salva(rm);

    // Saved without delivery lines, the item gets one for its whole quantity, due today.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM RMITEMPROGENTREGA"), 1);
    // Quantity and date are read as one text, so the decimal's six places and the ISO date are
    // checked together. For 10 units due today this gives "10.000000 " followed by the date.
    EXPECT_EQ(kxsql::Text(kxsql::Select(m_db.Connection(),
                                        "SELECT CAST(QUANTIDADE AS VARCHAR(30)) || ' ' || "
                                        "CAST(DATAPREVENTREGUE AS VARCHAR(10)) FROM RMITEMPROGENTREGA")[0][0]),
              QStringLiteral("10.000000 ") + m_db.Connection()->DATE().toString(Qt::ISODate));
    EXPECT_EQ(Valor("SELECT FK_RMITEMSTATUS FROM RMITEM"), 1);
}

TEST_F(RequisicoesTest, OnlyAnOpenRequisitionMayBeChanged)
{
    TRm rm;
    Nova(rm, "5");
    Salva(rm);
    // The key is read back after the save because Nova never sets one.
    const qint64 chave = rm.PKValue().toLongLong();
    // Setting status 2 directly in SQL places the requisition past status 1 without running the
    // release process.
    kxsql::Exec(m_db.Connection(), "UPDATE RM SET FK_RMSTATUS = 2 WHERE PK_RM = :K", {{"K", chave}});

    TRm liberada;
    // A fresh TRm is used so the record holds status 2 as stored, not the state left in rm.
    ASSERT_TRUE(liberada.LoadByPk(chave));
    EXPECT_EQ(MensagemDe([&] { liberada.SetFieldAsString(TRm::Observacao, QStringLiteral("X")); }),
              "-Não é permitido alterar RM com o status atual!");
    // The edit refused by the guard is dropped before validation is switched off.
    liberada.Cancel();
    // The processes switch validation off around their own changes.
    liberada.DisableValidation();
    // With validation off, even the status field can be set, and nothing is thrown.
    EXPECT_EQ(MensagemDe([&] { liberada.SetFieldAsInteger(TRm::fk_RmStatus, 3); }), "<no exception>");
    liberada.EnableValidation();
}

TEST_F(RequisicoesTest, HeaderChecks)
{
    struct Caso {
        const char* Nome;
        const char* PorItem;
        bool SemCentroCusto;
        bool SemItens;
        const char* Mensagem;
    };
    const Caso casos[] = {
        {"header cost centre required", "0", true, false,
         "Centro Custo - -Valor para o campo não pode estar em branco ou zerado!"},
        {"cost centres per item", "1", true, false, "<no exception>"},
        {"no items", "0", false, true, "-Não foram informados Itens !"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // The setting is written for every case, so no case inherits the previous case's value.
        // The UPDATE has no WHERE clause and changes every CONFIGGERAL row.
        kxsql::Exec(m_db.Connection(), "UPDATE CONFIGGERAL SET CENTRODECUSTOPORITEMRM = :V", {{"V", caso.PorItem}});
        TRm rm;
        Nova(rm, "4");
        // Cancelling the unposted item leaves the requisition with no items. Posting keeps it.
        if (caso.SemItens)
            rm.Itens()->Cancel();
        else
            rm.Itens()->Post();
        if (caso.SemCentroCusto)
            rm.SetFieldNull(TRm::fk_centrocusto);
        // Field errors come as "<field> - -<text>". Whitespace around the message is trimmed
        // before comparing.
        EXPECT_EQ(MensagemDe([&] { Salva(rm); }).trimmed(), QString::fromUtf8(caso.Mensagem));
        // Only the per-item case that saves writes RMITEMCUSTO. There the product's default centre
        // 10 takes the item's whole 4 units, read as "10 4.000000".
        if (QByteArray(caso.PorItem) == "1" && QByteArray(caso.Mensagem) == "<no exception>") {
            // The product's cost centre of the company takes the whole quantity.
            EXPECT_EQ(kxsql::Text(kxsql::Select(m_db.Connection(),
                                                "SELECT FK_CENTROCUSTO || ' ' || CAST(QUANTIDADE AS VARCHAR(30)) "
                                                "FROM RMITEMCUSTO")[0][0]),
                      "10 4.000000");
        }
    }
}

TEST_F(RequisicoesTest, DeliveryLinesAddUpToTheItem)
{
    TRm rm;
    Nova(rm, "10");
    TRmItemProgEntrega* entrega = rm.Itens()->Entrega();
    // The database date at midnight is used as the due date for both delivery lines.
    const QDateTime hoje(m_db.Connection()->DATE(), QTime(0, 0));

    entrega->Append();
    // The first line proposes the item's whole quantity of 10.
    EXPECT_EQ(entrega->GetFieldAsDecimal(TRmItemProgEntrega::Quantidade), Dec("10"));
    entrega->SetFieldDecimal(TRmItemProgEntrega::Quantidade, Dec("6"));
    entrega->SetFieldAsDateTime(TRmItemProgEntrega::DataPrevEntregue, hoje);
    entrega->Post();

    // A second line proposes what the first leaves.
    entrega->Append();
    // The second line proposes what is left: 10 - 6 = 4.
    EXPECT_EQ(entrega->GetFieldAsDecimal(TRmItemProgEntrega::Quantidade), Dec("4"));
    entrega->SetFieldAsDateTime(TRmItemProgEntrega::DataPrevEntregue, hoje);
    // 5 would bring the total to 11, over the item's 10. 0 is refused with the same message.
    for (const char* recusada : {"5", "0"}) {
        SCOPED_TRACE(recusada);
        entrega->SetFieldDecimal(TRmItemProgEntrega::Quantidade, Dec(recusada));
        EXPECT_EQ(MensagemDe([&] { entrega->Post(); }).trimmed(),
                  "Quantidade - -Total da programação está ultrapassando total do item!");
    }
    // 3 brings the total to 9, which the line accepts. The check against the item comes only when
    // the item itself is posted.
    entrega->SetFieldDecimal(TRmItemProgEntrega::Quantidade, Dec("3"));
    entrega->Post();

    // 6 + 3 is not the item's 10.
    EXPECT_EQ(MensagemDe([&] { rm.Itens()->Post(); }).trimmed(),
              "Quantidade - Quantidade do item diferente do total da Programacao de Entrega!");
    // The refused item post leaves nothing saved: RMITEM is still empty.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM RMITEM"), 0);
}

TEST_F(RequisicoesTest, DeletingARequisitionTakesItsPriorityAndRows)
{
    TRm rm;
    Nova(rm, "2");
    Salva(rm);
    const qint64 chave = rm.PKValue().toLongLong();
    // This gives the saved requisition a priority row, so the delete has a fourth table to clear.
    TRMDAO::InserePrioridade(chave);
    ASSERT_EQ(Valor("SELECT COUNT(*) FROM RMPRIORIDADE"), 1);

    // The delete is applied the same way Salva applies an insert: Delete, ApplyUpdates and Commit
    // in one transaction.
    TKxTransacao transacao;
    rm.Delete();
    rm.ApplyUpdates(0);
    transacao.Commit();
    for (const char* tabela : {"RM", "RMITEM", "RMITEMPROGENTREGA", "RMPRIORIDADE"}) {
        SCOPED_TRACE(tabela);
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(tabela)), 0);
    }
}

// Requisitions of orders 1 and 2 in status 1 with priorities 2 and 1, one
// released (status 2) with priority 0 and one without an order with
// priority 3: only the first two are pending, in their priority order.
TEST_F(RequisicoesTest, PrioritiesListThePendingRequisitionsOfOrdersInOrder)
{
    // With no priority rows at all, the next priority is 1.
    EXPECT_EQ(TRMDAO::ProximaPrioridade(), 1);
    m_db.Execute({
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (100, 'CLIENTE A', '1')",
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, NUMERO, FK_CLIFOR) VALUES (1, '501', 100)",
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, NUMERO, FK_CLIFOR) VALUES (2, '502', 100)",
        "INSERT INTO RM (PK_RM, FK_EMPRESA, FK_RMSTATUS, FK_PEDIDONOTA, SOLICITANTE) VALUES (11, 1, 1, 1, 'A')",
        "INSERT INTO RM (PK_RM, FK_EMPRESA, FK_RMSTATUS, FK_PEDIDONOTA, SOLICITANTE) VALUES (12, 1, 1, 2, 'B')",
        "INSERT INTO RM (PK_RM, FK_EMPRESA, FK_RMSTATUS, FK_PEDIDONOTA, SOLICITANTE) VALUES (13, 1, 2, 2, 'C')",
        "INSERT INTO RM (PK_RM, FK_EMPRESA, FK_RMSTATUS, SOLICITANTE) VALUES (14, 1, 1, 'D')",
        "INSERT INTO RMPRIORIDADE (PRIORIDADE, FK_RM) VALUES (2, 11)",
        "INSERT INTO RMPRIORIDADE (PRIORIDADE, FK_RM) VALUES (1, 12)",
        "INSERT INTO RMPRIORIDADE (PRIORIDADE, FK_RM) VALUES (0, 13)",
        "INSERT INTO RMPRIORIDADE (PRIORIDADE, FK_RM) VALUES (3, 14)",
    });
    QStringList linhas;
    // Columns 0, 2, 3, 5 and 7 of the priority list are shown. The expected rows show them as
    // priority, requester, order number, client name and requisition key, for example "1 B 502
    // CLIENTE A 12".
    for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), TRMDAO::SQLPrioridades()))
        linhas << QStringLiteral("%1 %2 %3 %4 %5").arg(kxsql::Text(linha[0]), kxsql::Text(linha[2]).trimmed(),
                                                        kxsql::Text(linha[3]).trimmed(), kxsql::Text(linha[5]).trimmed(),
                                                        kxsql::Text(linha[7]));
    EXPECT_EQ(linhas, QStringList({"1 B 502 CLIENTE A 12", "2 A 501 CLIENTE A 11"}));

    // The next priority follows the last pending one.
    EXPECT_EQ(TRMDAO::ProximaPrioridade(), 3);
    // Requisition 14 already had a row with 3, so the check reads the MAX of its rows rather than
    // their count.
    TRMDAO::InserePrioridade(14);
    EXPECT_EQ(Valor("SELECT MAX(PRIORIDADE) FROM RMPRIORIDADE WHERE FK_RM = 14"), 3);
}

}  // namespace
