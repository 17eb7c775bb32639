/*
 * Checks the closing-date service against a test database: a fixture creates two dated tables,
 * registers them in the data dictionary with column domains, and asks whether single records may
 * still be changed. Closings are made with Fecha, read back with UltimoFechamento and removed with
 * DesfazUltimoFechamento. The tests expect the movement-date column to be found through the
 * dictionary, a record dated on or before the latest closing to be refused, and undo to drop every
 * row of the latest date together.
 */
#include "fechamentosistema.h"

#include "dccolumn.h"
#include "dcmetamanager.h"
#include "dctable.h"
#include "kxdataset.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A dated table known to the dictionary, and one whose dates are not movement dates.
class Fechamento : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only EMISSAO varies across the TST_NOTA rows: 10 March, 31 March and 1 April 2024, one
        // before, one on and one after the closing date the tests use; CADASTRO is 2020 in every
        // row, so row 3 being allowed shows CADASTRO is not the date checked.
        m_db.Execute({
            QStringLiteral("CREATE TABLE TST_NOTA (PK_TST_NOTA INTEGER NOT NULL PRIMARY KEY, "
                           "CADASTRO DATE, EMISSAO DATE)"),
            QStringLiteral("INSERT INTO TST_NOTA VALUES (1, '2020-01-01', '2024-03-10')"),
            QStringLiteral("INSERT INTO TST_NOTA VALUES (2, '2020-01-01', '2024-03-31')"),
            QStringLiteral("INSERT INTO TST_NOTA VALUES (3, '2020-01-01', '2024-04-01')"),
            QStringLiteral("CREATE TABLE TST_AGENDA (PK_TST_AGENDA INTEGER NOT NULL PRIMARY KEY, DIA DATE)"),
            QStringLiteral("INSERT INTO TST_AGENDA VALUES (1, '2000-01-01')"),
        });
        // The dictionary must use this test database before Store saves table definitions into it.
        m_meta = GetMetaManager();
        m_meta->SetConnection(m_db.Connection());
        m_meta->SetUseAppConnection(true);
        m_meta->LoadDomains();
        // EMISSAO's domain is written dataEmissao while ColunaMovimento is later asked with a
        // lower-case table name, so both lookups are expected to ignore case; the plain DATA
        // domain of CADASTRO and DIA is not taken as a movement date.
        Store(QStringLiteral("TST_NOTA"), {{QStringLiteral("CADASTRO"), QStringLiteral("DATA")},
                                           {QStringLiteral("EMISSAO"), QStringLiteral("dataEmissao")}});
        Store(QStringLiteral("TST_AGENDA"), {{QStringLiteral("DIA"), QStringLiteral("DATA")}});
    }
    void TearDown() override { FreeMetaManager(); }

    // Builds a dictionary entry with one column per (name, domain) pair and saves its XML under
    // the table name.
    void Store(const QString& name, const QVector<QPair<QString, QString>>& columns)
    {
        TDCTable table;
        table.TableName = name;
        table.Description = name;
        for (const auto& c : columns) {
            TDCColumn* column = table.Columns()->AddItem();
            column->ColumnName = c.first;
            column->Domain = c.second;
        }
        m_meta->SaveObject(otTable, name, table.SaveToXML(), 0, 0);
    }

    // Whether the record with that key may be changed.
    bool Permite(const QString& table, int key)
    {
        // Relies on the key naming PK_ plus table name: key 2 of TST_NOTA gives select * from
        // TST_NOTA where PK_TST_NOTA = 2.
        std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(
            QStringLiteral("select * from ") + table + QStringLiteral(" where PK_") + table + QStringLiteral(" = ") +
            QString::number(key)));
        query->Open();
        return m_fechamento.PermiteAlteracao(query.get());
    }

    TKxTestDatabase m_db;
    TDCMetaManager* m_meta = nullptr;
    TFechamentoSistema m_fechamento;
};

TEST_F(Fechamento, NoClosingAllowsEverything)
{
    EXPECT_TRUE(m_fechamento.UltimoFechamento().isNull());
    EXPECT_TRUE(Permite(QStringLiteral("TST_NOTA"), 1));
    EXPECT_EQ(TFechamentoSistema::ColunaMovimento(QStringLiteral("tst_nota")).toStdString(), "EMISSAO");
}

TEST_F(Fechamento, RecordsOnOrBeforeTheLatestClosingAreRefused)
{
    // Key 2 is dated 31 March, the closing day itself, and is still refused, so the comparison
    // includes that day.
    m_fechamento.Fecha(QDate(2024, 3, 31));
    EXPECT_EQ(m_fechamento.UltimoFechamento(), QDate(2024, 3, 31));
    struct Case {
        int key;
        bool allowed;
    } cases[] = {{1, false}, {2, false}, {3, true}};
    for (const Case& c : cases)
        EXPECT_EQ(Permite(QStringLiteral("TST_NOTA"), c.key), c.allowed) << c.key;

    // A table without a movement-date column is never blocked, nor one outside the dictionary.
    EXPECT_TRUE(Permite(QStringLiteral("TST_AGENDA"), 1));
    // A query with no rows gives false, unlike the permissive answer for an undated table.
    std::unique_ptr<TKxDataSet> empty(TKxDataSet::CreateQuery(QStringLiteral("select * from TST_NOTA where 1 = 0")));
    empty->Open();
    EXPECT_FALSE(m_fechamento.PermiteAlteracao(empty.get()));
}

TEST_F(Fechamento, EarlierClosingAndUndo)
{
    m_fechamento.Fecha(QDate(2024, 3, 31));
    m_fechamento.Fecha(QDate(2024, 3, 31));
    m_fechamento.Fecha(QDate(2024, 2, 29));
    // The same date closed twice and then an earlier one: UltimoFechamento reports the greatest
    // date, not the last one closed.
    EXPECT_EQ(m_fechamento.UltimoFechamento(), QDate(2024, 3, 31));

    // Both rows of the latest date go at once.
    m_fechamento.DesfazUltimoFechamento();
    EXPECT_EQ(m_fechamento.UltimoFechamento(), QDate(2024, 2, 29));
    // Key 1 is dated 10 March, after the remaining 29 February closing, so it may be changed
    // again.
    EXPECT_TRUE(Permite(QStringLiteral("TST_NOTA"), 1));
    m_fechamento.DesfazUltimoFechamento();
    EXPECT_TRUE(m_fechamento.UltimoFechamento().isNull());
}

} // namespace
