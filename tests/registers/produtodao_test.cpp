/*
 * Tests the SQL that TProdutoDAO builds and TProdutoHandle opens. The areas covered are last
 * purchases, last sales of four kinds, ABC rankings, per-product lists, export, product search,
 * average cost and purchase suggestion. Most of them run on a seeded database, and the last suites
 * inspect the text for Oracle and Firebird. ProdutoDAOTest seeds companies, suppliers, clients,
 * CFOPs, operations, statuses, groups and products, and its Documento and Item helpers add
 * document headers and items. Linhas runs a TSqlComando and flattens the chosen columns through
 * Texto, so exact decimals compare as short strings. The text suites set a default connection of
 * the given server type and restore the previous one afterwards.
 */
#include "produto_fixture.h"

#include "produtodao.h"
#include "produtohandle.h"

#include "empresa.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"
#include "prefcomercial.h"
#include "session.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Reference date for most documents of the sales and ranking suites.
const QDate kDia(2026, 3, 10);

QString Data(const QDate& data)
{
    // A date as a quoted SQL literal spliced into the inserts, e.g. '2026-03-10'.
    return QLatin1Char('\'') + data.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}

// A value as the tests compare it: exact numbers without their trailing
// zeros, whatever scale the column has ("11.5", "0"), text trimmed.
QString Texto(TKxField* field)
{
    const QVariant value = field->Value();
    // Anything that is not a TKxDecimal goes through the field's own text, trimmed, so CHAR
    // padding drops away.
    if (value.metaType() != QMetaType::fromType<TKxDecimal>())
        return field->AsString().trimmed();
    QString text = value.value<TKxDecimal>().ToString();
    // Zeros are trimmed only after a decimal point, so "100" stays "100", "11.500000" becomes
    // "11.5" and "0.000" becomes "0." and then "0".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

// Rows of a statement as text, one line per row, the columns joined by "|".
QStringList Linhas(const TSqlComando& sql, const QStringList& campos)
{
    // The query is owned here and freed on return. Rows are read from First until Eof, and each
    // row becomes one line of the chosen fields in the order given.
    std::unique_ptr<TKxDataSet> query = sql.CriaQuery();
    query->Open();
    QStringList linhas;
    for (query->First(); !query->Eof(); query->Next()) {
        QStringList valores;
        for (const QString& campo : campos)
            valores << Texto(query->FieldByName(campo));
        linhas << valores.join(QLatin1Char('|'));
    }
    return linhas;
}

// Companies 1 and 2, suppliers 100 and 101, clients 200 and 201, products
// P-1 to P-3, CFOP 1102 and 5102 of purchase or sale and 1949 of neither,
// operations 1 purchase, 2 purchase return, 3 sale, 4 sale return.
class ProdutoDAOTest : public ProdutoTest {
protected:
    void SetUp() override
    {
        // The order matters: base SetUp first, then the document tables, then the rows that go
        // into them.
        ProdutoTest::SetUp();
        CriaTabelasDeDocumentos();
        // CFOPs 1102 and 5102 carry OPERCOMPRAVENDA '1' and 1949 carries '0'. Operation 1 is a
        // purchase, 2 its return, 3 a sale and 4 its return, by the DEVOLUCAO and VENDA flags.
        m_db.Execute({
            "INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa, NOMEREDUZIDO, Fk_Preferencia, fk_uf) "
            "VALUES (2, 'Filial', 'FILIAL', 1, 'SP')",
            "UPDATE ALLEMPRESAS SET NOMEREDUZIDO = 'MATRIZ' WHERE PK_Empresas = 1",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME) VALUES (100, 'FORNECEDOR A')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME) VALUES (101, 'FORNECEDOR B')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME) VALUES (200, 'CLIENTE C')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME) VALUES (201, 'CLIENTE D')",
            "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, OPERCOMPRAVENDA) VALUES ('1102', '1')",
            "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, OPERCOMPRAVENDA) VALUES ('5102', '1')",
            "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, OPERCOMPRAVENDA) VALUES ('1949', '0')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DEVOLUCAO, VENDA) VALUES (1, '0', '0')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DEVOLUCAO, VENDA) VALUES (2, '1', '0')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DEVOLUCAO, VENDA) VALUES (3, '0', '1')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DEVOLUCAO, VENDA) VALUES (4, '1', '1')",
            "UPDATE OR INSERT INTO PEDIDOSAIDASTATUS (PK_PEDIDOSAIDASTATUS, DESCRICAO) VALUES (1, 'Aberto') MATCHING (PK_PEDIDOSAIDASTATUS)",
            "UPDATE OR INSERT INTO PEDIDOSAIDASTATUS (PK_PEDIDOSAIDASTATUS, DESCRICAO) VALUES (3, 'Liberado') MATCHING (PK_PEDIDOSAIDASTATUS)",
            "UPDATE OR INSERT INTO NOTASAIDASTATUS (PK_NOTASAIDASTATUS, DESCRICAO) VALUES (2, 'Emitida') MATCHING (PK_NOTASAIDASTATUS)",
            "UPDATE OR INSERT INTO NOTASAIDASTATUS (PK_NOTASAIDASTATUS, DESCRICAO) VALUES (3, 'Impressa') MATCHING (PK_NOTASAIDASTATUS)",
            "UPDATE OR INSERT INTO NOTASAIDASTATUS (PK_NOTASAIDASTATUS, DESCRICAO) VALUES (4, 'Cancelada') MATCHING (PK_NOTASAIDASTATUS)",
            "INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (7, 'PARAFUSOS')",
            "INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (8, 'PORCAS')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODATIVO, FK_GRUPOPROD, ESTOQUEMIN, "
            "LOTECOMPRA, COMPRIMENTO, LARGURA, ALTURA) VALUES ('P-1', 'PARAFUSO LONGO', 'PARAFUSO', '1', 7, 10, 100, 2, 3, 4)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODATIVO, FK_GRUPOPROD) "
            "VALUES ('P-2', 'PORCA', 'PORCA', '1', 8)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODATIVO, FK_GRUPOPROD) "
            "VALUES ('P-3', 'ARRUELA', 'ARRUELA', '0', 7)",
        });
    }

    // An order or note header; the kind decides which of the header tables get a row.
    void Documento(int chave, char tipo, const QString& numero, int clifor, int empresa, int operacao,
                   const QDate& data, int status = 0)
    {
        // The header is always written. Kind '3' adds NOTA and NOTAENTRADA, '4' adds NOTA and
        // NOTASAIDA, and '2' and '5' add PEDIDO and PEDIDOSAIDA; any other kind, such as '1', gets
        // only the header. The status goes into the status column of the table the kind adds.
        QStringList sql;
        sql << QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, NUMERO, FK_CLIFOR, FK_EMPRESA, FK_OPERNOTA, "
                              "DATAGERACAO, TIPODOCUMENTO) VALUES (%1, '%2', %3, %4, %5, %6, '%7')")
                   .arg(chave)
                   .arg(numero)
                   .arg(clifor)
                   .arg(empresa)
                   .arg(operacao)
                   .arg(Data(data))
                   .arg(QLatin1Char(tipo));
        const QString k = QString::number(chave);
        switch (tipo) {
        case '3':
            // An entry note is dated as issued one day before its entry date, e.g. entry
            // 2026-03-10 and emission 2026-03-09, so the two dates always differ.
            sql << QStringLiteral("INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (%1, %2)").arg(k, Data(data.addDays(-1)))
                << QStringLiteral("INSERT INTO NOTAENTRADA (PK_PEDIDONOTA, DATAENTRADA, FK_NOTAENTRADASTATUS) "
                                  "VALUES (%1, %2, %3)")
                       .arg(k, Data(data))
                       .arg(status);
            break;
        case '4':
            sql << QStringLiteral("INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (%1, %2)").arg(k, Data(data))
                << QStringLiteral("INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS) VALUES (%1, %2)")
                       .arg(k)
                       .arg(status);
            break;
        case '2':
        case '5':
            sql << QStringLiteral("INSERT INTO PEDIDO (PK_PEDIDONOTA) VALUES (%1)").arg(k)
                << QStringLiteral("INSERT INTO PEDIDOSAIDA (PK_PEDIDONOTA, FK_PEDIDOSAIDASTATUS) VALUES (%1, %2)")
                       .arg(k)
                       .arg(status);
            break;
        default:
            break;
        }
        m_db.Execute(sql);
    }
    // Values are passed as text and spliced into the SQL as written, so "10.123456" keeps all its
    // digits. The tax row takes the item's key, and the item points to it by that same key.
    void Item(int chave, int documento, const char* produto, const char* cfop, const char* valor,
              const char* quantidade = "1", const char* total = "0", const char* ipi = "0", const char* subst = "0")
    {
        m_db.Execute({
            QStringLiteral("INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO, VLRIPI, VLRSUBST) VALUES (%1, %2, %3)")
                .arg(chave)
                .arg(QLatin1String(ipi), QLatin1String(subst)),
            QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_CFOP, "
                           "FK_PEDIDONOTAIMPOSTO, QUANTIDADE, FK_UNIDADEFISICA, VLRUNITARIO, DESCRICAO, TOTALLIQUIDO) "
                           "VALUES (%1, %2, '%3', '%4', %1, %5, 'UN', %6, 'ITEM %3', %7)")
                .arg(chave)
                .arg(documento)
                .arg(QLatin1String(produto), QLatin1String(cfop), QLatin1String(quantidade), QLatin1String(valor),
                     QLatin1String(total)),
        });
    }
};

// --- last purchases

class UltimasComprasTest : public ProdutoDAOTest {
protected:
    void SetUp() override
    {
        // Only notes 1 and 2 should count as purchases: company 1, operation 1, CFOP 1102 and a
        // status other than 1. Each later note breaks one of these conditions, as its comment
        // says.
        ProdutoDAOTest::SetUp();
        // Note 102 has the later key but the earlier entry date.
        Documento(1, '3', QStringLiteral("101"), 100, 1, 1, QDate(2026, 3, 10), 3);
        Item(11, 1, "P-1", "1102", "10.123456", "2", "0", "1.00", "0.50");
        Documento(2, '3', QStringLiteral("102"), 101, 1, 1, QDate(2026, 2, 1), 2);
        Item(21, 2, "P-1", "1102", "11.5");
        Documento(3, '3', QStringLiteral("103"), 100, 1, 1, QDate(2026, 3, 20), 1);  // status not counted
        Item(31, 3, "P-1", "1102", "99");
        Documento(4, '3', QStringLiteral("104"), 100, 1, 2, QDate(2026, 3, 20), 3);  // a return
        Item(41, 4, "P-1", "1102", "98");
        Documento(5, '3', QStringLiteral("105"), 100, 1, 1, QDate(2026, 3, 20), 3);  // neither purchase nor sale
        Item(51, 5, "P-1", "1949", "97");
        Documento(6, '3', QStringLiteral("106"), 100, 2, 1, QDate(2026, 3, 20), 3);  // another company
        Item(61, 6, "P-1", "1102", "96");
        // The purchase order of note 101.
        Documento(90, '1', QStringLiteral("PC-9"), 100, 1, 1, QDate(2026, 3, 1));
        // Order PC-9 is kind '1' and so has only its header; it still has an item to link.
        Item(91, 90, "P-1", "1102", "10");
        // Linking order item 91 to note item 11 makes note 101's row show PC-9 as its order
        // number.
        m_db.Execute({"INSERT INTO ITEMPEDIDONOTALINK (PK_ITEMPEDIDONOTALINK, FK_ITEMPEDIDO, FK_ITEMNOTA) VALUES (1, 91, 11)"});
    }
};

TEST_F(UltimasComprasTest, FiltersOrdersAndLimits)
{
    const QStringList campos = {"NUMERO", "NOME", "VLRUNITARIO", "VLRIPI", "VLRSUBST", "NUMPEDIDO"};
    const struct {
        const char* Caso;
        int Cliente;
        QDate De, Ate;
        int Limite;
        QStringList Esperado;
    } casos[] = {
        {"limit 1 takes the latest key", 0, {}, {}, 1, {"102|FORNECEDOR B|11.5|0|0|"}},
        {"more rows by entry date",
         0,
         {},
         {},
         50,
         {"101|FORNECEDOR A|10.123456|1|0.5|PC-9", "102|FORNECEDOR B|11.5|0|0|"}},
        {"one supplier", 100, {}, {}, 50, {"101|FORNECEDOR A|10.123456|1|0.5|PC-9"}},
        {"a period", 0, QDate(2026, 3, 1), QDate(2026, 3, 10), 50, {"101|FORNECEDOR A|10.123456|1|0.5|PC-9"}},
        {"one date only: no period", 0, QDate(2026, 3, 1), {}, 50, {"101|FORNECEDOR A|10.123456|1|0.5|PC-9",
                                                                    "102|FORNECEDOR B|11.5|0|0|"}},
    };
    // With limit 1, note 102 wins by its higher key even though its entry date is earlier. With
    // 50, rows go by entry date descending: 101 (03-10) before 102 (02-01). Note 101's IPI 1 and
    // substitution 0.5 come from its tax row, and 102 has no order, hence the empty last column. A
    // start date without an end applies no period.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Caso);
        // Arguments: product, company, client (0 means any), period start and end, and row limit.
        EXPECT_EQ(Linhas(TProdutoDAO::SqlUltimasCompras(QStringLiteral("P-1"), 1, caso.Cliente, caso.De, caso.Ate,
                                                        caso.Limite),
                         campos),
                  caso.Esperado);
    }
}

TEST_F(UltimasComprasTest, LastPurchasePriceIsExact)
{
    // 11.5 is note 102's price, the row a limit of 1 picks. P-2 has no purchase and gives zero.
    EXPECT_EQ(TProdutoDAO::GetUltimoPrecoCompra(QStringLiteral("P-1"), 1), TKxDecimal(115, 1));
    EXPECT_TRUE(TProdutoDAO::GetUltimoPrecoCompra(QStringLiteral("P-2"), 1).IsZero());
    // A code with a quote is only a value.
    EXPECT_TRUE(TProdutoDAO::GetUltimoPrecoCompra(QStringLiteral("P-1' OR '1'='1"), 1).IsZero());
}

TEST_F(UltimasComprasTest, HandleKeepsTheLastQueryForTheScreen)
{
    TProdutoHandle handle;
    // A limit of 0 still returns both purchases.
    handle.AbreUltimasCompras(QStringLiteral("P-1"), 1, QDate(), QDate(), 0);
    ASSERT_NE(handle.DataSet(), nullptr);
    EXPECT_EQ(handle.DataSet()->RecordCount(), 2);
    TKxDataSource source;
    // The source is pointed at the handle's current data set.
    handle.LigaDataSource(&source);
    EXPECT_EQ(source.DataSet(), handle.DataSet());
    // Opening the sales replaces the handle's data set; this suite seeds no sales, so the whole of
    // 2026 gives no rows.
    handle.AbreUltimasVendas(QStringLiteral("P-1"), 1, TProdutoDAO::tvTodos, QDate(2026, 1, 1), QDate(2026, 12, 31), 0);
    EXPECT_EQ(handle.DataSet()->RecordCount(), 0);
}

// --- last sales

class UltimasVendasTest : public ProdutoDAOTest {
protected:
    void SetUp() override
    {
        ProdutoDAOTest::SetUp();
        // The chain of documents: quotation O-1 (kind '5', status 1), its item linked to order V-1
        // (kind '2', status 3), whose item is linked to note N-1 (kind '4', status 2). V-2 is
        // another client's order one day earlier, V-3 belongs to company 2 and V-4 uses CFOP 1949.
        Documento(20, '5', QStringLiteral("O-1"), 200, 1, 3, kDia, 1);
        Item(120, 20, "P-1", "5102", "5");
        Documento(21, '2', QStringLiteral("V-1"), 200, 1, 3, kDia, 3);
        Item(121, 21, "P-1", "5102", "6");
        Documento(22, '4', QStringLiteral("N-1"), 200, 1, 3, kDia, 2);
        Item(122, 22, "P-1", "5102", "7");
        Documento(23, '2', QStringLiteral("V-2"), 201, 1, 3, kDia.addDays(-1), 1);
        Item(123, 23, "P-1", "5102", "8");
        Documento(24, '2', QStringLiteral("V-3"), 200, 2, 3, kDia, 1);  // another company
        Item(124, 24, "P-1", "5102", "9");
        Documento(25, '2', QStringLiteral("V-4"), 200, 1, 3, kDia, 1);  // a CFOP of neither
        Item(125, 25, "P-1", "1949", "9");
        // Coupon 555 of client 201 has status 2, while coupon 556 of client 200 has status 1 and
        // never appears in the results.
        m_db.Execute({
            "INSERT INTO ITEMLINK (PK_ITEMLINK, FK_ORIGEM, FK_DESTINO) VALUES (1, 120, 121)",
            "INSERT INTO ITEMPEDIDONOTALINK (PK_ITEMPEDIDONOTALINK, FK_ITEMPEDIDO, FK_ITEMNOTA) VALUES (1, 121, 122)",
            QStringLiteral("INSERT INTO CFE (PK_CFE, NUMERO, DATAEMIS, STATUS, FK_CLIFOR, FK_EMPRESA) "
                           "VALUES (1, 555, %1, 2, 201, 1)")
                .arg(Data(kDia)),
            QStringLiteral("INSERT INTO CFE (PK_CFE, NUMERO, DATAEMIS, STATUS, FK_CLIFOR, FK_EMPRESA) "
                           "VALUES (2, 556, %1, 1, 200, 1)")
                .arg(Data(kDia)),
            "INSERT INTO CFEITEM (ITEM, FK_CFE, FK_PRODUTO, VLRUNIT, DESCRICAO, QTDE) VALUES (1, 1, 'P-1', 4.5, 'CUPOM', 3)",
            "INSERT INTO CFEITEM (ITEM, FK_CFE, FK_PRODUTO, VLRUNIT, DESCRICAO, QTDE) VALUES (1, 2, 'P-1', 4.5, 'CUPOM', 3)",
        });
    }
    // ORDEM gives each kind's rank: ORC 1, PED 2, NFS 3 and SAT 4.
    const QStringList m_campos = {"ORIGEM", "NUMERO", "STATUS", "NOME", "VLRUNITARIO", "PEDIDO", "ORDEM"};
};

TEST_F(UltimasVendasTest, AllFourKindsInTheirOrder)
{
    const TSqlComando sql =
        TProdutoDAO::SqlUltimasVendas(QStringLiteral("P-1"), 1, 0, kDia.addDays(-5), kDia, TProdutoDAO::tvTodos);
    // The text must hold the four parts in the order PED, ORC, NFS, SAT, checked by where each
    // quoted label first appears.
    const qsizetype ped = sql.Sql.indexOf(QStringLiteral("'PED'"));
    const qsizetype orc = sql.Sql.indexOf(QStringLiteral("'ORC'"));
    const qsizetype nfs = sql.Sql.indexOf(QStringLiteral("'NFS'"));
    const qsizetype sat = sql.Sql.indexOf(QStringLiteral("'SAT'"));
    EXPECT_TRUE(ped >= 0 && ped < orc && orc < nfs && nfs < sat);
    // Rows come by date descending and then by ORDEM: the four kDia rows first, then V-2 a day
    // earlier. PEDIDO names the source document, O-1 for V-1 and V-1 for N-1. V-3 and V-4 drop out
    // by company and CFOP, and coupon 556 by its status.
    EXPECT_EQ(Linhas(sql, m_campos), (QStringList{
                                         "ORC|O-1|Aberto|CLIENTE C|5||1",
                                         "PED|V-1|Liberado|CLIENTE C|6|O-1|2",
                                         "NFS|N-1|Emitida|CLIENTE C|7|V-1|3",
                                         "SAT|555|Autorizado|CLIENTE D|4.5||4",
                                         "PED|V-2|Aberto|CLIENTE D|8||2",
                                     }));
}

TEST_F(UltimasVendasTest, ClientFilterLeavesTheCouponsAlone)
{
    // The client filter removes V-2 but keeps coupon 555 of client 201: coupons are not filtered
    // by client.
    EXPECT_EQ(Linhas(TProdutoDAO::SqlUltimasVendas(QStringLiteral("P-1"), 1, 200, kDia.addDays(-5), kDia,
                                                   TProdutoDAO::tvTodos),
                     m_campos),
              (QStringList{
                  "ORC|O-1|Aberto|CLIENTE C|5||1",
                  "PED|V-1|Liberado|CLIENTE C|6|O-1|2",
                  "NFS|N-1|Emitida|CLIENTE C|7|V-1|3",
                  "SAT|555|Autorizado|CLIENTE D|4.5||4",
              }));
}

TEST_F(UltimasVendasTest, OneKindAtATime)
{
    const struct {
        int Tipo;
        QStringList Esperado;
    } casos[] = {
        {TProdutoDAO::tvPedido, {"PED|V-1", "PED|V-2"}},
        {TProdutoDAO::tvOrcamento, {"ORC|O-1"}},
        {TProdutoDAO::tvNotaSaida, {"NFS|N-1"}},
        {TProdutoDAO::tvSat, {"SAT|555"}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Tipo);
        const TSqlComando sql =
            TProdutoDAO::SqlUltimasVendas(QStringLiteral("P-1"), 1, 0, kDia.addDays(-5), kDia, caso.Tipo);
        // A single kind gives a single SELECT: no UNION ALL in the text, and only that kind's
        // rows.
        EXPECT_EQ(Linhas(sql, {"ORIGEM", "NUMERO"}), caso.Esperado);
        EXPECT_EQ(sql.Sql.count(QStringLiteral("UNION ALL")), 0);
    }
}

TEST_F(UltimasVendasTest, AnOrderFromTwoQuotationsNamesTheFirst)
{
    // A second, older quotation (lower key) also feeds the order item V-1;
    // the same for a second order feeding the note item N-1.
    Documento(19, '5', QStringLiteral("O-0"), 200, 1, 3, kDia.addDays(-30), 1);
    Item(119, 19, "P-1", "5102", "5");
    Documento(18, '2', QStringLiteral("V-0"), 200, 1, 3, kDia.addDays(-30), 3);
    Item(118, 18, "P-1", "5102", "6");
    m_db.Execute({
        "INSERT INTO ITEMLINK (PK_ITEMLINK, FK_ORIGEM, FK_DESTINO) VALUES (2, 119, 121)",
        "INSERT INTO ITEMPEDIDONOTALINK (PK_ITEMPEDIDONOTALINK, FK_ITEMPEDIDO, FK_ITEMNOTA) VALUES (2, 118, 122)",
    });
    // The period is kDia alone, so O-0 and V-0, 30 days earlier, do not appear as rows. They still
    // come out as the source names, because each has the lower key among the two documents feeding
    // its item.
    EXPECT_EQ(Linhas(TProdutoDAO::SqlUltimasVendas(QStringLiteral("P-1"), 1, 0, kDia, kDia, TProdutoDAO::tvTodos),
                     {"ORIGEM", "NUMERO", "PEDIDO"}),
              (QStringList{"ORC|O-1|", "PED|V-1|O-0", "NFS|N-1|V-0", "SAT|555|"}));
}

// The last-sales wizard with its period off lists every date; the other
// callers keep the month up to today.
TEST_F(UltimasVendasTest, AllDatesChoiceListsEveryDate)
{
    Documento(26, '2', QStringLiteral("V-ANTIGO"), 200, 1, 3, QDate(2019, 5, 1), 1);
    Item(126, 26, "P-1", "5102", "3");
    // With the last argument true and no dates, the 2019 order is listed along with V-1 and V-2.
    EXPECT_EQ(Linhas(TProdutoDAO::SqlUltimasVendas(QStringLiteral("P-1"), 1, 0, QDate(), QDate(), TProdutoDAO::tvPedido,
                                                   true),
                     {"NUMERO"}),
              (QStringList{"V-1", "V-2", "V-ANTIGO"}));
    // Without that argument, empty dates fall back to the month up to today, which leaves out the
    // 2019 order.
    EXPECT_FALSE(Linhas(TProdutoDAO::SqlUltimasVendas(QStringLiteral("P-1"), 1, 0, QDate(), QDate(),
                                                      TProdutoDAO::tvPedido),
                        {"NUMERO"})
                     .contains(QStringLiteral("V-ANTIGO")));
}

TEST_F(UltimasVendasTest, WithoutDatesTheMonthUpToTodayCounts)
{
    // Today comes from the server, so the test does not depend on the local clock.
    const QDate hoje = m_db.Connection()->DATE();
    // The header is timestamped today plus 0.9 of a day, late in the day, and must still count as
    // today.
    m_db.Execute({
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, NUMERO, FK_CLIFOR, FK_EMPRESA, FK_OPERNOTA, DATAGERACAO, TIPODOCUMENTO) "
        "VALUES (30, 'HOJE', 200, 1, 3, CAST('TODAY' AS TIMESTAMP) + 0.9, '2')",
        "INSERT INTO PEDIDO (PK_PEDIDONOTA) VALUES (30)",
        "INSERT INTO PEDIDOSAIDA (PK_PEDIDONOTA, FK_PEDIDOSAIDASTATUS) VALUES (30, 1)",
    });
    // P-2 is used so that the kDia documents of P-1 stay out of this check.
    Item(130, 30, "P-2", "5102", "1");
    // A document two months back falls outside the month up to today and must not be listed.
    Documento(31, '2', QStringLiteral("ANTIGO"), 200, 1, 3, hoje.addMonths(-2), 1);
    Item(131, 31, "P-2", "5102", "1");
    EXPECT_EQ(Linhas(TProdutoDAO::SqlUltimasVendas(QStringLiteral("P-2"), 1, 0, QDate(), QDate(), 0), {"NUMERO"}),
              QStringList{"HOJE"});
    // An empty product lists every product of the period.
    EXPECT_EQ(Linhas(TProdutoDAO::SqlUltimasVendas(QString(), 1, 0, kDia, kDia, TProdutoDAO::tvPedido), {"NUMERO"}),
              QStringList{"V-1"});
}

// --- rankings

class CurvaABCTest : public ProdutoDAOTest {
protected:
    void SetUp() override
    {
        ProdutoDAOTest::SetUp();
        // Notes N-40 (status 2) and N-41 (status 3) are the ones that count. Item arguments are
        // unit value, quantity and total: P-1 totals 100 + 30, P-2 50 and P-3 80.
        Documento(40, '4', QStringLiteral("N-40"), 200, 1, 3, kDia, 2);
        Item(140, 40, "P-1", "5102", "100", "1", "100");
        Item(141, 40, "P-2", "5102", "5", "10", "50");
        Documento(41, '4', QStringLiteral("N-41"), 200, 1, 3, kDia, 3);
        Item(142, 41, "P-3", "5102", "40", "2", "80");
        Item(143, 41, "P-1", "5102", "60", "0.5", "30");
        Documento(42, '4', QStringLiteral("N-42"), 200, 1, 3, kDia, 4);  // cancelled
        Item(144, 42, "P-2", "5102", "1", "1000", "1000");
        Documento(43, '4', QStringLiteral("N-43"), 200, 1, 4, kDia, 2);  // a sale return
        Item(145, 43, "P-3", "5102", "500", "1", "500");
        Documento(44, '4', QStringLiteral("N-44"), 200, 2, 3, kDia, 2);  // another company
        Item(146, 44, "P-2", "5102", "1", "1", "2000");
        Documento(45, '4', QStringLiteral("N-45"), 200, 1, 3, kDia.addDays(1), 2);  // after the period
        Item(147, 45, "P-2", "5102", "1", "1", "3000");
        // Filter 9 is attached to P-2 through FK_FILTRO7.
        m_db.Execute({"INSERT INTO ALLFILTRO (PK_FILTRO, CODIGO, DESCRICAO, TIPO) VALUES (9, 'AZ', 'AZUL', 17)",
                      "UPDATE FATPRODUTO SET FK_FILTRO7 = 9 WHERE PK_PRODUTO = 'P-2'"});
    }
};

TEST_F(CurvaABCTest, RanksSalesByValueOrQuantity)
{
    const QStringList campos = {"Código", "Total Liquido", "Quantidade"};
    // By value: P-1 130 (quantity 1 + 0.5 = 1.5), then P-3 80, then P-2 50. By quantity with a
    // limit of 2: P-2 10 and P-3 2, which cuts P-1's 1.5. N-42 (cancelled), N-43 (return), N-44
    // (company 2) and N-45 (after the period) add nothing.
    EXPECT_EQ(Linhas(TProdutoDAO::SqlCurvaABC(1, 10, kDia, kDia, false), campos),
              (QStringList{"P-1|130|1.5", "P-3|80|2", "P-2|50|10"}));
    EXPECT_EQ(Linhas(TProdutoDAO::SqlCurvaABC(1, 2, kDia, kDia, true), campos),
              (QStringList{"P-2|50|10", "P-3|80|2"}));
}

TEST_F(CurvaABCTest, RankingByFilterCountsEveryIssuedNote)
{
    const QStringList campos = {"Código", "Descrição", "Total Liquido"};
    // Unlike the previous ranking, the sale return N-43 counts here: P-3 gives 80 + 500 = 580.
    // Cancelled N-42, company 2 and the later date still stay out. The description is the item's
    // own text, such as "ITEM P-3".
    EXPECT_EQ(Linhas(TProdutoDAO::SqlCurvaABCFiltro(1, 10, 0, kDia, kDia, false), campos),
              (QStringList{"P-3|ITEM P-3|580", "P-1|ITEM P-1|130", "P-2|ITEM P-2|50"}));
    // Filter 9 leaves only P-2.
    EXPECT_EQ(Linhas(TProdutoDAO::SqlCurvaABCFiltro(1, 10, 9, kDia, kDia, true), campos),
              QStringList{"P-2|ITEM P-2|50"});
}

// --- per-product lists, export, search, average cost, purchase suggestion

class ProdutoListasTest : public ProdutoDAOTest {};

TEST_F(ProdutoListasTest, SubTableListsOfAProduct)
{
    m_db.Execute({
        "INSERT INTO FATPRODESTQMINEMPRESA (PK_FATPRODESTQMINEMPRESA, FK_EMPRESA, FK_PRODUTO, ESTOQUEMIN) VALUES (1, 2, 'P-1', 5)",
        "INSERT INTO FATPRODUTOCODALTERNATIVO (PK_PRODUTOCODALTERNATIVO, FK_PRODUTO, CODIGOALTERNATIVO) VALUES (1, 'P-1', 'A1')",
        "INSERT INTO FATARVOREPROD (PK_ARVOREPRODUTO, FK_PRODUTO, FK_PRODUTOFILHO, ORDEM, QUANTIDADE, FK_TIPOMATERIAPRIMA, "
        "CUSTOUNIT) VALUES (1, 'P-1', 'P-2', 2, 1.5, 1, 2.5)",
        "INSERT INTO FATARVOREPROD (PK_ARVOREPRODUTO, FK_PRODUTO, FK_PRODUTOFILHO, ORDEM, QUANTIDADE, FK_TIPOMATERIAPRIMA, "
        "CUSTOUNIT) VALUES (2, 'P-1', 'P-3', 1, 2, 1, 1)",
        "UPDATE FATPRODUTO SET PERMITEVALORZERO = '1' WHERE PK_PRODUTO = 'P-1'",
    });
    const QString p1 = QStringLiteral("P-1");
    // The minimum stock per company shows the company's short name, FILIAL.
    EXPECT_EQ(Linhas(TProdutoDAO::SqlEstoqueMinimoEmpresa(p1), {"Código", "Código Empresa", "Nome Empresa", "Quantidade Minima"}),
              QStringList{"1|2|FILIAL|5"});
    EXPECT_EQ(Linhas(TProdutoDAO::SqlCodigosAlternativos(p1), {"Código", "FK_PRODUTO", "Código Alternativo"}),
              QStringList{"1|P-1|A1"});
    // The children come in ORDEM order: P-3 (order 1) costs 2 × 1 = 2 and P-2 costs 1.5 × 2.5 =
    // 3.75. PCOMP, PLARG and PALT are the parent P-1's length, width and height: 2, 3 and 4.
    EXPECT_EQ(Linhas(TProdutoDAO::SqlArvoreProduto(p1), {"FK_PRODUTOFILHO", "CUSTOTOTAL", "PCOMP", "PLARG", "PALT"}),
              (QStringList{"P-3|2|2|3|4", "P-2|3.75|2|3|4"}));
    EXPECT_EQ(Linhas(TProdutoDAO::SqlPermiteValorZero(p1), {"PERMITEVALORZERO"}), QStringList{"1"});
}

TEST_F(ProdutoListasTest, ClientsOwnCodeOfAProduct)
{
    m_db.Execute({
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('123', 'CODIGO NUMERICO')",
        "INSERT INTO FATPRECOCLIENTE (PK_PRECOCLIENTE, FK_CLIFOR, FK_PRODUTO, CODPRODUTOESPECIFICO) VALUES (1, 200, '123', 'CLI-9')",
    });
    // A product code made of digits is matched as text; client 201 has no own code for it and gets
    // no rows.
    EXPECT_EQ(Linhas(TProdutoDAO::SqlCodigoProdutoCliente(200, QStringLiteral("123")), {"CODPRODUTOESPECIFICO"}),
              QStringList{"CLI-9"});
    EXPECT_TRUE(Linhas(TProdutoDAO::SqlCodigoProdutoCliente(201, QStringLiteral("123")), {"CODPRODUTOESPECIFICO"}).isEmpty());
}

TEST_F(ProdutoListasTest, GoodsOriginListNamesEachDigit)
{
    const struct {
        const char* Digito;
        QString Texto;
    } casos[] = {
        {"0", QStringLiteral("Nacional")},
        {"2", QStringLiteral("Estrangeira Adquirida no Mercado Interno")},
        {"5", QStringLiteral("\"Nac. mercadoria ou bem com Conteúdo de Import. inferior ou igual a 40%")},
        {"7", QStringLiteral("Estrangeira - Adquirida no mercado interno, sem similar nacional, constante em lista "
                             "de Resolução CAMEX.")},
        {"8", QString()},
    };
    // One origin row per case, keys 1 to 5, all for P-1 and company 1.
    int chave = 0;
    for (const auto& caso : casos)
        m_db.Execute({QStringLiteral("INSERT INTO ORIGMERCEMPRESA (PK_ORIGMERCEMP, FK_PRODUTO, FK_EMPRESA, ORIGMERC) "
                                     "VALUES (%1, 'P-1', 1, '%2')")
                          .arg(++chave)
                          .arg(QLatin1String(caso.Digito))});
    const QStringList linhas = Linhas(TProdutoDAO::SqlOrigemMercadoria(QStringLiteral("P-1")), {"ORIGEM"});
    // One line per origin row. Digits 0, 2, 5 and 7 each map to their text, and 8 maps to an empty
    // string.
    ASSERT_EQ(linhas.size(), int(std::size(casos)));
    for (int i = 0; i < linhas.size(); ++i)
        EXPECT_EQ(linhas[i], casos[i].Texto) << casos[i].Digito;
}

TEST_F(ProdutoListasTest, ExportListsEachClassificationOnce)
{
    // P-1 has main classification 31 plus extra rows 32, 32 and 31; P-2 has main 31 plus extra 31.
    m_db.Execute({
        "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('CX', 'CAIXA', 12) MATCHING (PK_UNIDADEFISICA)",
        "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CODIGOREDUZIDO, CLASSIFICACAO, DESCRICAO, DESMEMBRAMENTO) "
        "VALUES (31, '031', '7318.15.00', 'PARAFUSOS', 1)",
        "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CODIGOREDUZIDO, CLASSIFICACAO, DESCRICAO, DESMEMBRAMENTO) "
        "VALUES (32, '032', '7318.16.00', 'PORCAS', 1)",
        "UPDATE FATPRODUTO SET FK_CLASFISCAL = 31, FK_UNIDADEVENDA = 'CX', OBSERVACOES = 'LONGO' WHERE PK_PRODUTO = 'P-1'",
        "UPDATE FATPRODUTO SET FK_CLASFISCAL = 31 WHERE PK_PRODUTO = 'P-2'",
        "INSERT INTO FATPRODUTOCLASSFISCAL (PK_PRODUTOCLASSFISCAL, FK_PRODUTO, FK_CLASFISCAL) VALUES (1, 'P-1', 32)",
        "INSERT INTO FATPRODUTOCLASSFISCAL (PK_PRODUTOCLASSFISCAL, FK_PRODUTO, FK_CLASFISCAL) VALUES (2, 'P-2', 31)",
        "INSERT INTO FATPRODUTOCLASSFISCAL (PK_PRODUTOCLASSFISCAL, FK_PRODUTO, FK_CLASFISCAL) VALUES (3, 'P-1', 32)",
        "INSERT INTO FATPRODUTOCLASSFISCAL (PK_PRODUTOCLASSFISCAL, FK_PRODUTO, FK_CLASFISCAL) VALUES (4, 'P-1', 31)",
    });
    const QStringList campos = {"PK_PRODUTO", "CLASSIFICACAO", "FATORUNVENDA", "OBSERVACOES"};
    // Repeats collapse: P-1 gives one line for each of 31 and 32, and P-2 a single line.
    // FATORUNVENDA is 12 from P-1's sale unit CX and empty for P-2, which has no sale unit.
    EXPECT_EQ(Linhas(TProdutoDAO::SqlExportacaoProdutos(QString(), QString()), campos),
              (QStringList{"P-1|7318.15.00|12|LONGO", "P-1|7318.16.00|12|LONGO", "P-2|7318.15.00||"}));
    EXPECT_EQ(Linhas(TProdutoDAO::SqlExportacaoProdutos(QStringLiteral("P-2"), QString()), campos),
              QStringList{"P-2|7318.15.00||"});
    // With only the second argument set to P-1, P-1's two lines come back.
    EXPECT_EQ(Linhas(TProdutoDAO::SqlExportacaoProdutos(QString(), QStringLiteral("P-1")), campos).size(), 2);

    // Remarks of any length go out whole.
    const QString longa(6000, QLatin1Char('X'));
    // The 6000-character remark is bound as a parameter, and the export must return it whole.
    kxsql::Exec(m_db.Connection(), QStringLiteral("UPDATE FATPRODUTO SET OBSERVACOES = :OBS WHERE PK_PRODUTO = 'P-2'"),
                {{QStringLiteral("OBS"), longa}});
    EXPECT_EQ(Linhas(TProdutoDAO::SqlExportacaoProdutos(QStringLiteral("P-2"), QString()), {"OBSERVACOES"}),
              QStringList{longa});
}

class PesquisaProdutoTest : public ProdutoDAOTest {
protected:
    void SetUp() override
    {
        ProdutoDAOTest::SetUp();
        // P-1 gets filter 9 in FK_FILTRO1 and FK_FILTRO10, two alternative codes, price 12.34 on
        // table 4, and balances in location 5 (7 on 02-01, 10 on 01-01) and location 6 (99).
        m_db.Execute({
            "INSERT INTO ALLFILTRO (PK_FILTRO, CODIGO, DESCRICAO, TIPO) VALUES (9, 'AZ', 'AZUL', 11)",
            "UPDATE FATPRODUTO SET FK_FILTRO1 = 9, FK_FILTRO10 = 9 WHERE PK_PRODUTO = 'P-1'",
            "INSERT INTO FATPRODUTOCODALTERNATIVO (PK_PRODUTOCODALTERNATIVO, FK_PRODUTO, CODIGOALTERNATIVO) VALUES (1, 'P-1', 'A1')",
            "INSERT INTO FATPRODUTOCODALTERNATIVO (PK_PRODUTOCODALTERNATIVO, FK_PRODUTO, CODIGOALTERNATIVO) VALUES (2, 'P-1', 'A2')",
            "INSERT INTO FATTABPRECO (PK_TABPRECO, DESCRICAO) VALUES (4, 'VAREJO')",
            "INSERT INTO FATPRECOVENDA (PK_PRECOVENDA, FK_TABPRECO, FK_PRODUTO, PRECO) VALUES (1, 4, 'P-1', 12.34)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (5, 'DEPOSITO', 1)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (6, 'LOJA', 1)",
            "INSERT INTO FATSALDOPRODUTO (PK_SALDOPRODUTO, FK_PRODUTO, FK_LOCALESTOQUE, DATA, SALDO) VALUES (1, 'P-1', 5, '2026-02-01', 7)",
            "INSERT INTO FATSALDOPRODUTO (PK_SALDOPRODUTO, FK_PRODUTO, FK_LOCALESTOQUE, DATA, SALDO) VALUES (2, 'P-1', 5, '2026-01-01', 10)",
            "INSERT INTO FATSALDOPRODUTO (PK_SALDOPRODUTO, FK_PRODUTO, FK_LOCALESTOQUE, DATA, SALDO) VALUES (3, 'P-1', 6, '2026-03-01', 99)",
        });
    }
    QStringList Pesquisa(const QString& sql, const QStringList& campos)
    {
        // Wraps a plain text in a TSqlComando with no parameters so that Linhas can run it.
        return Linhas(TSqlComando{sql, {}}, campos);
    }
};

TEST_F(PesquisaProdutoTest, OptionalPriceAndBalanceColumns)
{
    const QStringList base = {"Código", "Filtro1", "Filtro10", "Alternativo_Secundario"};
    const struct {
        const char* Caso;
        int TabPreco, Local;
        QStringList Extras;
        QStringList Esperado;
    } casos[] = {
        {"neither", 0, 0, {}, {"P-1|AZUL|AZUL|A1", "P-1|AZUL|AZUL|A2", "P-2|||", "P-3|||"}},
        {"price", 4, 0, {"Preço Venda"}, {"P-1|AZUL|AZUL|A1|12.34", "P-1|AZUL|AZUL|A2|12.34", "P-2||||0", "P-3||||0"}},
        {"balance", 0, 5, {"Saldo"}, {"P-1|AZUL|AZUL|A1|7", "P-1|AZUL|AZUL|A2|7", "P-2||||0", "P-3||||0"}},
        {"both",
         4,
         5,
         {"Preço Venda", "Saldo"},
         {"P-1|AZUL|AZUL|A1|12.34|7", "P-1|AZUL|AZUL|A2|12.34|7", "P-2||||0|0",
          "P-3||||0|0"}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Caso);
        // Arguments: status, price table, stock location and server type; 0 for the table or the
        // location leaves that column out.
        const QString sql = TProdutoDAO::SqlPesquisaProduto(TProdutoDAO::spTodos, caso.TabPreco, caso.Local, KxConFireBiard);
        std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(sql));
        query->Open();
        // 20 base columns, plus one for each column asked for.
        EXPECT_EQ(query->FieldCount(), 20 + caso.Extras.size());
        // P-1 appears once per alternative code. The balance is the latest date's 7, not the older
        // 10. Products without a price or a balance show 0.
        EXPECT_EQ(Pesquisa(sql, base + caso.Extras), caso.Esperado);
    }
}

TEST_F(PesquisaProdutoTest, StatusConditionAndTheSessionPreferences)
{
    // Active products: P-1 twice (once per alternative code) and P-2. P-3, with PRODATIVO '0', is
    // the only inactive one.
    EXPECT_EQ(Pesquisa(TProdutoDAO::SqlPesquisaProduto(TProdutoDAO::spAtivos, 0, 0, KxConFireBiard), {"Código"}),
              (QStringList{"P-1", "P-1", "P-2"}));
    EXPECT_EQ(Pesquisa(TProdutoDAO::SqlPesquisaProduto(TProdutoDAO::spInativos, 0, 0, KxConFireBiard), {"Código"}),
              QStringList{"P-3"});

    // The session company's preferences choose the columns.
    m_db.Execute({"UPDATE FATPREFERENCIA SET FK_TABPRECOPROD = 4, FK_LOCESTPROD = 6 WHERE PK_PREFERENCIA = 1"});
    TPrefComercial* pref = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
    // The preference object is reloaded so that it sees the new table 4 and location 6.
    pref->LoadByPk(1);
    // With no table or location arguments, the preferences choose the price and balance columns.
    EXPECT_EQ(Pesquisa(TProdutoDAO::SqlPesquisaProduto(TProdutoDAO::spInativos), {"Código", "Preço Venda", "Saldo"}),
              QStringList{"P-3|0|0"});
    // Only the first row is compared: P-1 with price 12.34 and location 6's balance of 99.
    EXPECT_EQ(Pesquisa(TProdutoDAO::SqlPesquisaProduto(), {"Código", "Preço Venda", "Saldo"}).value(0),
              QStringLiteral("P-1|12.34|99"));
    pref->Close();
}

TEST_F(ProdutoListasTest, AverageCostIsTheLatestOfTheCompany)
{
    m_db.Execute({
        "INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, TIPO, DATA, CUSTOMEDIOUNIT) VALUES (1, 'P-1', 1, 'CO', '2026-01-10', 5.123456)",
        "INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, TIPO, DATA, CUSTOMEDIOUNIT) VALUES (3, 'P-1', 1, 'CO', '2026-02-10', 6.25)",
        "INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, TIPO, DATA, CUSTOMEDIOUNIT) VALUES (2, 'P-1', 1, 'CO', '2026-02-10', 6.5)",
        "INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, TIPO, DATA, CUSTOMEDIOUNIT) VALUES (4, 'P-1', 1, 'XX', '2026-03-01', 9)",
        "INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, TIPO, DATA, CUSTOMEDIOUNIT) VALUES (5, 'P-1', 2, 'CO', '2026-03-01', 8)",
        "INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, TIPO, DATA, CUSTOMEDIOUNIT) VALUES (6, 'P-3', 1, 'CO', '2026-03-01', 0.000001)",
    });
    // For company 1 only type CO counts, so the later XX row is ignored. The two rows of 02-10 tie
    // on date, and the higher key 3 wins with 6.25 over key 2's 6.5.
    EXPECT_EQ(TProdutoDAO::GetCustoMedioUnitario(QStringLiteral("P-1"), 1), TKxDecimal(625, 2));
    EXPECT_EQ(TProdutoDAO::GetCustoMedioUnitario(QStringLiteral("P-1"), 2), TKxDecimal(8, 0));
    // Company 2's 8 and P-3's 0.000001 come out exactly. P-2 has no row and gives zero.
    EXPECT_EQ(TProdutoDAO::GetCustoMedioUnitario(QStringLiteral("P-3"), 1), TKxDecimal(1, 6));
    EXPECT_TRUE(TProdutoDAO::GetCustoMedioUnitario(QStringLiteral("P-2"), 1).IsZero());
}

TEST_F(ProdutoListasTest, PurchaseSuggestionTakesOnlyKeyLists)
{
    m_db.Execute({
        "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (5, 'DEPOSITO', 1)",
        "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE) VALUES (1, 'P-1', 1, 5)",
        "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE) VALUES (2, 'P-3', 1, 5)",
    });
    const QStringList campos = {"PK_PRODUTO", "NOMEGRUPO", "ESTOQUEMIN", "LOTECOMPRA"};
    const struct {
        const char* Locais;
        const char* Grupos;
        QStringList Esperado;
    } casos[] = {
        {"", "", {"P-1|PARAFUSOS|10|100"}},
        {"5", "", {"P-1|PARAFUSOS|10|100"}},
        {"6, 7", "", {}},
        {"", " 7 ,8", {"P-1|PARAFUSOS|10|100"}},
        {"5", "8", {}},
    };
    // Empty lists apply no filter. Only P-1 appears in any case, even though P-3 is also in
    // location 5 and group 7. Locations 6 and 7 hold nothing. Spaces around " 7 ,8" are accepted.
    // Location 5 with group 8 gives nothing, since P-1 is in group 7.
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.Locais) + " / " + caso.Grupos);
        EXPECT_EQ(Linhas(TProdutoDAO::SqlSugestaoCompra(QLatin1String(caso.Locais), QLatin1String(caso.Grupos)), campos),
                  caso.Esperado);
    }
    // Texts that are not a plain list of keys make the builder throw EKxError before any query
    // runs.
    for (const char* hostil : {"5) or (1=1", "5;DELETE FROM FATPRODUTO", "x"}) {
        SCOPED_TRACE(hostil);
        try {
            TProdutoDAO::SqlSugestaoCompra(QLatin1String(hostil), QString());
            ADD_FAILURE() << "accepted";
        } catch (const EKxError& e) {
            // For the location list the error message must start with '-'.
            EXPECT_TRUE(e.Message().startsWith(QLatin1Char('-'))) << e.Message().toStdString();
        }
        // For the group list only the exception type is checked.
        EXPECT_THROW(TProdutoDAO::SqlSugestaoCompra(QString(), QLatin1String(hostil)), EKxError);
    }
}

// --- the Oracle forms, as text

// A connection of the server kind, the default one while the test runs.
class ServerTextTest : public ::testing::TestWithParam<TKxServerType> {
protected:
    void SetUp() override
    {
        // The previous default connection is kept, and the member connection, set to the
        // parameter's server type, becomes the default.
        m_anterior = TKxConnection::GetDefault();
        m_conexao.SetServerType(GetParam());
        TKxConnection::SetDefault(&m_conexao);
    }
    // TearDown puts the previous default back, or null when the previous one was this same object.
    // It runs before the member connection is destroyed, so the default never points to a
    // destroyed connection.
    void TearDown() override { TKxConnection::SetDefault(m_anterior == &m_conexao ? nullptr : m_anterior); }

    TKxConnection* m_anterior = nullptr;
    TKxConnection m_conexao;
};
using OracleTextTest = ServerTextTest;
using FirebirdTextTest = ServerTextTest;

TEST_P(OracleTextTest, RowLimitsApplyOutsideTheOrderedRows)
{
    // Oracle assigns ROWNUM before ORDER BY, so a limit must wrap the ordered query and filter
    // ROWNUM outside it. The Oracle form with a limit of 1 orders by entry date and has a
    // VLRUNITIMPOSTO column, unlike the Firebird form.
    const TSqlComando compras = TProdutoDAO::SqlUltimasCompras(QStringLiteral("P-1"), 1, 0, QDate(), QDate(), 1);
    EXPECT_TRUE(compras.Sql.startsWith(QStringLiteral("SELECT * FROM (SELECT PN.NUMERO,")));
    EXPECT_TRUE(compras.Sql.endsWith(QStringLiteral(" ORDER BY NE.DATAENTRADA DESC) WHERE ROWNUM <= 1")));
    EXPECT_TRUE(compras.Sql.contains(QStringLiteral(" AS VLRUNITIMPOSTO FROM ")));
    EXPECT_FALSE(compras.Sql.contains(QStringLiteral("FIRST")));

    // The whole Oracle text for the average cost, with :PRODUTO and :EMPRESA as parameters and the
    // latest date, then the highest key, first.
    EXPECT_EQ(TProdutoDAO::SqlCustoMedioUnitario(QStringLiteral("P-1"), 1, KxConOracle).Sql,
              QStringLiteral("SELECT CUSTOMEDIOUNIT FROM (SELECT P.CUSTOMEDIOUNIT FROM FATPRECOMEDIO P "
                             "WHERE P.FK_PRODUTO = :PRODUTO AND P.FK_EMPRESAS = :EMPRESA AND P.TIPO = 'CO' "
                             "ORDER BY P.DATA DESC, P.PK_PRECOMEDIO DESC) WHERE ROWNUM <= 1"));

    // The rankings wrap their grouped and ordered select in the same way, with the limit applied
    // outside it.
    const QString abc = TProdutoDAO::SqlCurvaABC(1, 10, kDia, kDia, true).Sql;
    EXPECT_TRUE(abc.startsWith(QStringLiteral("SELECT * FROM (SELECT V.FK_PRODUTO AS \"Código\"")));
    EXPECT_TRUE(abc.endsWith(QStringLiteral("GROUP BY V.FK_PRODUTO, V.DESCRICAO ORDER BY SUM(V.QUANTIDADE) DESC) "
                                            "WHERE ROWNUM <= 10")));
    const QString filtro = TProdutoDAO::SqlCurvaABCFiltro(1, 5, 9, kDia, kDia, true).Sql;
    EXPECT_TRUE(filtro.endsWith(QStringLiteral("ORDER BY SUM(V.TOTALLIQUIDO) DESC) WHERE ROWNUM <= 5")));

    // Both fixed Oracle texts hold the same descending order followed by an outer ROWNUM limit.
    for (const QString& texto : {TProdutoDAO::SqlUltimasVendasOracle(), TProdutoDAO::SqlLogPrecosOracle()})
        EXPECT_TRUE(texto.contains(QStringLiteral(" DESC) WHERE ROWNUM <= "))) << texto.toStdString();

    // The search's latest balance is taken by date on Oracle, where FIRST is dropped.
    const QString pesquisa = TProdutoDAO::SqlPesquisaProduto(TProdutoDAO::spTodos, 4, 5, KxConOracle);
    // On Oracle the search takes the balance of the latest date with KEEP (DENSE_RANK LAST). After
    // KxRewriteSql no FIRST remains and a ROWNUM <= 1 condition is present.
    EXPECT_TRUE(pesquisa.contains(QStringLiteral("MAX(S.SALDO) KEEP (DENSE_RANK LAST ORDER BY S.DATA)")));
    const QString reescrita = KxRewriteSql(pesquisa, KxConOracle);
    EXPECT_FALSE(reescrita.contains(QStringLiteral("FIRST")));
    EXPECT_TRUE(reescrita.contains(QStringLiteral("AND ROWNUM <= 1")));

    // The last sales name each item's order or quotation in a single-row
    // sub-select: with FIRST dropped, an ordered sub-select of several rows
    // would fail on Oracle once an item is linked to two documents.
    const QString vendas = KxRewriteSql(
        TProdutoDAO::SqlUltimasVendas(QStringLiteral("P-1"), 1, 200, kDia, kDia, TProdutoDAO::tvTodos).Sql,
        KxConOracle);
    EXPECT_FALSE(vendas.contains(QStringLiteral("FIRST"), Qt::CaseInsensitive));
    // After rewriting, the sales text keeps exactly one ORDER BY, the outer one by date descending
    // and then rank.
    EXPECT_EQ(vendas.count(QStringLiteral("ORDER BY"), Qt::CaseInsensitive), 1) << vendas.toStdString();
    EXPECT_TRUE(vendas.endsWith(QStringLiteral(" ) Td order by Td.DataGeracao Desc, Td.Ordem"), Qt::CaseInsensitive));

    // Every text survives the rewriting for the server it is written for.
    for (const QString& texto : {compras.Sql, abc, filtro, pesquisa, TProdutoDAO::SqlUltimasVendasOracle(),
                                 TProdutoDAO::SqlLogPrecosOracle()})
        EXPECT_NO_THROW(KxRewriteSql(texto, KxConOracle));
}

TEST_P(FirebirdTextTest, FirebirdFormsKeepFirstWithTheirOrder)
{
    // On Firebird a limit of 1 becomes FIRST 1, ordered by note key descending, with no
    // VLRUNITIMPOSTO column. A limit of 50 becomes FIRST 50, ordered by entry date.
    const QString umaCompra = TProdutoDAO::SqlUltimasCompras(QStringLiteral("P-1"), 1, 0, QDate(), QDate(), 1).Sql;
    EXPECT_TRUE(umaCompra.startsWith(QStringLiteral("SELECT FIRST 1 PN.NUMERO,")));
    EXPECT_TRUE(umaCompra.endsWith(QStringLiteral(" ORDER BY NE.PK_PEDIDONOTA DESC")));
    EXPECT_FALSE(umaCompra.contains(QStringLiteral("VLRUNITIMPOSTO")));
    const QString compras = TProdutoDAO::SqlUltimasCompras(QStringLiteral("P-1"), 1, 0, QDate(), QDate(), 50).Sql;
    EXPECT_TRUE(compras.startsWith(QStringLiteral("SELECT FIRST 50 ")));
    EXPECT_TRUE(compras.endsWith(QStringLiteral(" ORDER BY NE.DATAENTRADA DESC")));
    EXPECT_TRUE(TProdutoDAO::SqlCustoMedioUnitario(QStringLiteral("P-1"), 1, KxConFireBiard)
                    .Sql.startsWith(QStringLiteral("SELECT FIRST 1 P.CUSTOMEDIOUNIT FROM FATPRECOMEDIO P")));
    // The search's balance is a FIRST 1 sub-select, and rewriting for Firebird adds no ROWNUM.
    const QString pesquisa = TProdutoDAO::SqlPesquisaProduto(TProdutoDAO::spTodos, 4, 5, KxConFireBiard);
    EXPECT_TRUE(pesquisa.contains(QStringLiteral("SELECT FIRST 1 S.SALDO FROM FATSALDOPRODUTO S")));
    EXPECT_FALSE(KxRewriteSql(pesquisa, KxConFireBiard).contains(QStringLiteral("ROWNUM")));
}

// Each suite is instantiated with a single server type, so every test in it checks the text of
// that type.
INSTANTIATE_TEST_SUITE_P(Oracle, OracleTextTest, ::testing::Values(KxConOracle));
INSTANTIATE_TEST_SUITE_P(Firebird, FirebirdTextTest, ::testing::Values(KxConFireBiard));

} // namespace
