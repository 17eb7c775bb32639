// Web-store orders turned into sales orders: the waiting orders listed from
// a date on, each order saved in its own transaction with the operation and
// formula of its products' fiscal automation for the client's state, the
// header discount added to every item and the salesman's share; an order
// whose product has no automation writes nothing and the next one imports.
#include "../documents/documentos_fixture.h"

#include "importapedidoskovawebhandle.h"

#include "vendas.h"

namespace {

// Builds on the documents fixture: client 100, whose destination state the tests expect to be RJ,
// client 102 with no address rows, and one fiscal automation whose rows map origin SP to
// destination RJ onto operation 1 and SP to SP onto operation 2. Only P1 and P2 carry that
// automation. Five web orders sit on top of this data, and each test drives
// TImportaPedidosKovaWebHandle directly. SetUp has to finish before any handle call. The handle's
// Log callback fills m_log, so tests can check messages and print them when an import fails.
class PedidosKovaWebTest : public DocumentosTest {
protected:
    void SetUp() override
    {
        // The base fixture must run first because the statements below update rows it is expected
        // to have created, such as address 1001, macro M1 and note operation 1.
        DocumentosTest::SetUp();
        // The sales area's services, as the program installs them at start
        // (an item's delivery schedule follows its quantity).
        InstalaVendas();
        // Macro M1 is tied to physical operation 7, which every imported item shows as
        // FK_OPERFISICA. P3 is inserted without FK_AUTOMACAOMACRO, so it has no automation. W1's
        // VLRTOTAL of 33 equals 2 x 10.5 + 3 x 4.
        m_db.Execute({
            "UPDATE ALLENDCLIFOR SET ENTREGA = '1', FATURAMENTO = '1' WHERE PK_ENDCLIFOR = 1001",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA) VALUES (102, 'SEM ENDERECO', '1', 'J')",
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('UN', 'UNIDADE', 1) "
            "MATCHING (PK_UNIDADEFISICA)",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (7, 'SAIDA', 1)",
            "UPDATE FATMACRO SET MACROATIVA = '1', SAIDA = '1', FK_OPERFISICA = 7 WHERE PK_MACRO = 'M1'",
            "UPDATE FATOPERNOTA SET AUTOFISCALPADRAO = '1', VENDA = '1' WHERE PK_OPERNOTA = 1",
            "INSERT INTO AUTOFISCALPADRAO (PK_AUTOFISCALPADRAO, FK_OPERNOTA, FK_MACROPJ, FK_MACROPF) VALUES (1, 1, 'M1', 'M1')",
            "INSERT INTO FATAUTOMACAOMACRO (PK_AUTOMACAOMACRO, DESCRICAO) VALUES (1, 'VENDAS')",
            "INSERT INTO FATAUTOMACAOMACROADJ (PK_AUTOMACAOMACROADJ, FK_AUTOMACAOMACRO, FK_OPERNOTA, FK_UF, FK_UFDESTINO, "
            "FK_MACROPF, FK_MACROPJ) VALUES (1, 1, 1, 'SP', 'RJ', 'M1', 'M1')",
            "INSERT INTO FATAUTOMACAOMACROADJ (PK_AUTOMACAOMACROADJ, FK_AUTOMACAOMACRO, FK_OPERNOTA, FK_UF, FK_UFDESTINO, "
            "FK_MACROPF, FK_MACROPJ) VALUES (2, 1, 2, 'SP', 'SP', 'M1', 'M1')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE, FK_UNIDADEVENDA, "
            "FK_AUTOMACAOMACRO) VALUES ('P1', 'PARAFUSO', 'PARAFUSO', 'UN', 'UN', 1)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE, FK_UNIDADEVENDA, "
            "FK_AUTOMACAOMACRO) VALUES ('P2', 'PORCA', 'PORCA', 'UN', 'UN', 1)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE, FK_UNIDADEVENDA) "
            "VALUES ('P3', 'ARRUELA', 'ARRUELA', 'UN', 'UN')",
            // Waiting: W1 and W3 import, W2's first product has no automation.
            "INSERT INTO CFE (PK_CFE, NUMERO, DATAEMIS, FK_CLIFOR, FK_CONDPGTO, FK_VENDEDOR, PERCDESC, VLRTOTAL, STATUS) "
            "VALUES (1, 'W1', '2026-03-02', 100, 1, 200, 5, 33, 0)",
            "INSERT INTO CFEITEM (FK_CFE, ITEM, FK_PRODUTO, QTDE, VLRUNIT, UN, PERCDESC) VALUES (1, 1, 'P1', 2, 10.5, 'UN', 1)",
            "INSERT INTO CFEITEM (FK_CFE, ITEM, FK_PRODUTO, QTDE, VLRUNIT, UN, PERCDESC) VALUES (1, 2, 'P2', 3, 4, 'UN', 0)",
            "INSERT INTO CFE (PK_CFE, NUMERO, DATAEMIS, FK_CLIFOR, FK_CONDPGTO, FK_VENDEDOR, PERCDESC, VLRTOTAL, STATUS) "
            "VALUES (2, 'W2', '2026-03-03', 100, 1, 200, 0, 8, 0)",
            "INSERT INTO CFEITEM (FK_CFE, ITEM, FK_PRODUTO, QTDE, VLRUNIT, UN, PERCDESC) VALUES (2, 1, 'P3', 1, 8, 'UN', 0)",
            "INSERT INTO CFEITEM (FK_CFE, ITEM, FK_PRODUTO, QTDE, VLRUNIT, UN, PERCDESC) VALUES (2, 2, 'P1', 1, 8, 'UN', 0)",
            "INSERT INTO CFE (PK_CFE, NUMERO, DATAEMIS, FK_CLIFOR, FK_CONDPGTO, FK_VENDEDOR, PERCDESC, VLRTOTAL, STATUS) "
            "VALUES (3, 'W3', '2026-03-04', 100, 1, 200, 0, 7, 0)",
            "INSERT INTO CFEITEM (FK_CFE, ITEM, FK_PRODUTO, QTDE, VLRUNIT, UN, PERCDESC) VALUES (3, 1, 'P2', 1, 7, 'UN', 0)",
            // Not listed: imported already, and issued before the date.
            "INSERT INTO CFE (PK_CFE, NUMERO, DATAEMIS, FK_CLIFOR, FK_CONDPGTO, FK_VENDEDOR, STATUS) "
            "VALUES (4, 'W4', '2026-03-05', 100, 1, 200, 2)",
            "INSERT INTO CFE (PK_CFE, NUMERO, DATAEMIS, FK_CLIFOR, FK_CONDPGTO, FK_VENDEDOR, STATUS) "
            "VALUES (5, 'W5', '2026-02-27', 100, 1, 200, 0)",
        });
        // Every line the handle logs is kept in order, so tests can look up exact messages and
        // join them into a failure message.
        m_handle.Log = [this](const QString& linha) { m_log << linha; };
    }

    // Narrow copy of TextoQ so EXPECT_EQ can compare against plain string literals.
    std::string Texto(const QString& sql) { return TextoQ(sql).toStdString(); }

    // Flattens a query result into one string: each value trimmed, columns joined by a space and
    // rows by '|'. Two rows of two columns read like "1 2|2 0", and an empty result gives an empty
    // string.
    QString TextoQ(const QString& sql)
    {
        QStringList linhas;
        for (const kxsql::TRow& r : kxsql::Select(m_db.Connection(), sql)) {
            QStringList campos;
            for (const QVariant& v : r)
                campos << kxsql::Text(v).trimmed();
            linhas << campos.join(QLatin1Char(' '));
        }
        return linhas.join(QLatin1Char('|'));
    }

    TImportaPedidosKovaWebHandle m_handle;
    QStringList m_log;
};

TEST_F(PedidosKovaWebTest, WaitingOrdersFromTheDateAreListed)
{
    // DATA is 2026-03-01, so W5, issued 2026-02-27, falls before it. W4 is left out by its STATUS
    // of 2, the value an imported order carries, which leaves W1 to W3.
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(m_db.Connection(), TImportaPedidosKovaWebHandle::SqlPedidosDisponiveis(),
                      {{QStringLiteral("DATA"), QDate(2026, 3, 1)}});
    QStringList numeros;
    for (const kxsql::TRow& r : linhas)
        numeros << kxsql::Text(r.value(1)) + QLatin1Char(' ') + kxsql::Text(r.value(3));
    EXPECT_EQ(numeros, (QStringList{QStringLiteral("W1 CLIENTE"), QStringLiteral("W2 CLIENTE"),
                                    QStringLiteral("W3 CLIENTE")}));
}

TEST_F(PedidosKovaWebTest, DestinationStateAndAutomation)
{
    EXPECT_EQ(TImportaPedidosKovaWebHandle::GetUFDestino(100), QStringLiteral("RJ"));
    // Client 102 has no address rows, and the expected result is SP, the same state as the
    // automation's origin.
    EXPECT_EQ(TImportaPedidosKovaWebHandle::GetUFDestino(102), QStringLiteral("SP"));
    const auto rj = TImportaPedidosKovaWebHandle::GetAutomacaoFiscal(QStringLiteral("P1"), QStringLiteral("RJ"));
    ASSERT_TRUE(rj.has_value());
    // P1 to RJ matches the SP-to-RJ row, giving operation 1 and macro M1. The physical operation
    // comes back as the text "7", taken from M1's FK_OPERFISICA.
    EXPECT_EQ(rj->FkOperNota, 1);
    EXPECT_EQ(rj->FkMacro, QStringLiteral("M1"));
    EXPECT_EQ(rj->FkOperFisica, QStringLiteral("7"));
    // SP to SP matches the second row instead, giving operation 2.
    EXPECT_EQ(TImportaPedidosKovaWebHandle::GetAutomacaoFiscal(QStringLiteral("P1"), QStringLiteral("SP"))->FkOperNota, 2);
    // No row has destination MG, so the optional is empty even though P1 has an automation.
    EXPECT_FALSE(TImportaPedidosKovaWebHandle::GetAutomacaoFiscal(QStringLiteral("P1"), QStringLiteral("MG")));
    EXPECT_FALSE(TImportaPedidosKovaWebHandle::GetAutomacaoFiscal(QStringLiteral("P3"), QStringLiteral("RJ")));
}

// An order whose automation was missing stopped after its transaction had
// started, leaving it open for the next order.
TEST_F(PedidosKovaWebTest, OrdersImportEachInItsOwnTransaction)
{
    // The collected log is streamed into the failure message, so a failed import shows its own
    // messages.
    EXPECT_TRUE(m_handle.ImportaPedido(1)) << m_log.join(QLatin1Char('\n')).toStdString();
    // W2's first item is P3, so the import fails and none of its rows are kept.
    EXPECT_FALSE(m_handle.ImportaPedido(2));
    // The failed import must leave no transaction open, or it would carry into W3's import.
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    EXPECT_TRUE(m_handle.ImportaPedido(3)) << m_log.join(QLatin1Char('\n')).toStdString();

    // W1 and W3 move to STATUS 2 while W2 stays 0. W4 and W5 keep their original values.
    EXPECT_EQ(Texto(QStringLiteral("SELECT PK_CFE, STATUS FROM CFE ORDER BY PK_CFE")),
              "1 2|2 0|3 2|4 2|5 0");
    // Both headers use operation 1 because client 100's destination is RJ, and DATAGERACAO takes
    // the order's issue date.
    EXPECT_EQ(Texto(QStringLiteral("SELECT P.SEUPEDIDO, N.FK_CLIFOR, N.FK_OPERNOTA, N.FK_CONDPAGTO, "
                                   "CAST(N.DATAGERACAO AS DATE) FROM PEDIDO P JOIN PEDIDONOTA N ON "
                                   "N.PK_PEDIDONOTA = P.PK_PEDIDONOTA ORDER BY P.SEUPEDIDO")),
              "W1 100 1 1 2026-03-02|W3 100 1 1 2026-03-04");
    // The header discount is added to each item's own: W1's 5 plus item 1's 1 gives 6, and 5 plus
    // item 2's 0 gives 5. W3 has no header discount, so its item stays at 0. Salesman 200 comes
    // from the order, and the unit price is cast so it prints with four decimals.
    EXPECT_EQ(Texto(QStringLiteral("SELECT P.SEUPEDIDO, I.NUMITEMPED, I.FK_PRODUTO, I.QUANTIDADE, CAST(IP.VLRUNITARIOINDICE AS NUMERIC(18, 4)), "
                                   "I.PERCDESCONTO, I.FK_OPERNOTA, I.FK_MACRO, I.FK_OPERFISICA, I.CONSUMO, "
                                   "V.FK_VENDEDOR, V.ESCOPOCOMISSAO FROM ITEMPEDIDONOTA I JOIN PEDIDO P ON "
                                   "P.PK_PEDIDONOTA = I.FK_PEDIDONOTA JOIN ITEMPEDIDO IP ON "
                                   "IP.PK_ITEMPEDIDONOTA = I.PK_ITEMPEDIDONOTA JOIN ITEMPEDIDONOTAVENDEDOR V ON "
                                   "V.FK_ITEMPEDIDONOTA = I.PK_ITEMPEDIDONOTA ORDER BY P.SEUPEDIDO, I.NUMITEMPED")),
              "W1 1 P1 2.0000 10.5000 6.000000 1 M1 7 1 200 0|"
              "W1 2 P2 3.0000 4.0000 5.000000 1 M1 7 1 200 0|"
              "W3 1 P2 1.0000 7.0000 0.000000 1 M1 7 1 200 0");
    EXPECT_TRUE(m_log.contains(QString::fromUtf8("Automação Fiscal não encontrada para o Produto: P3")));
    EXPECT_TRUE(m_log.contains(QStringLiteral("Pedido: W1, importado com sucesso.")));
    EXPECT_TRUE(m_log.contains(QString::fromUtf8("Importando Pedido Núm.: W3")));
    EXPECT_TRUE(m_log.contains(QStringLiteral("Adicionando item 2")));
    // A line of 62 dashes separates one order's messages from the next.
    EXPECT_TRUE(m_log.contains(QString(62, QLatin1Char('-'))));

    // Taken again: already imported, refused and nothing written twice.
    EXPECT_FALSE(m_handle.ImportaPedido(1));
    // Only W1's and W3's sales orders exist, so the repeated import added nothing.
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM PEDIDO")), "2");
    EXPECT_TRUE(m_log.contains(QStringLiteral("Houve um erro ao tentar importa o Pedido: W1")));
}

} // namespace
