// The inventory statements: only the counts of the company's places in the
// status asked, and only the items of the count asked, in their order.
#include "inventariodao.h"

#include "kxconnection.h"
#include "kxsql.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

namespace {

// Places 1 and 2 of company 1, place 9 of company 2; counts 1 (status 1 at
// place 1), 2 (status 2 at place 2), 3 (status 1 at place 9), 4 (status 1
// at place 2) and 5 (status 3 at place 1).
class InventarioDaoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa, Fk_Municipio, Fk_Preferencia, fk_uf) "
            "VALUES (2, 'Filial', 1, 1, 'SP')",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS, TIPOLOCAL) VALUES (1, 'A', 1, '0')",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS, TIPOLOCAL) VALUES (2, 'B', 1, '0')",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS, TIPOLOCAL) VALUES (9, 'C', 2, '0')",
        });
        const int contagens[][3] = {{1, 1, 1}, {2, 2, 2}, {3, 1, 9}, {4, 1, 2}, {5, 3, 1}};
        for (const auto& c : contagens)
            m_db.Execute({QStringLiteral("INSERT INTO CONTAGEMESTOQUE (PK_CONTAGEMESTOQUE, DESCRICAO, STATUS, "
                                         "FK_LOCALESTQ, DATAGERACAO) VALUES (%1, 'INV %1', %2, %3, "
                                         "'2026-03-0%1 00:00:00')")
                              .arg(c[0])
                              .arg(c[1])
                              .arg(c[2])});
        // Count 1 holds two items entered in the opposite order of their
        // products; count 4 one item.
        m_db.Execute({
            "INSERT INTO CONTAGEMESTOQUEITEM (PK_CONTAGEMESTOQUEITEM, FK_CONTAGEMESTOQUE, FK_PRODUTO, RESPONSAVEL1, "
            "DATACONTAGEM1, CONTAGEM1, CONTAGEM2, CONTAGEM3) VALUES (1, 1, 'P2', 'ANA', '2026-03-01 00:00:00', 8, 7, 6)",
            "INSERT INTO CONTAGEMESTOQUEITEM (PK_CONTAGEMESTOQUEITEM, FK_CONTAGEMESTOQUE, FK_PRODUTO, RESPONSAVEL1, "
            "CONTAGEM1) VALUES (2, 1, 'P1', 'BIA', 3)",
            "INSERT INTO CONTAGEMESTOQUEITEM (PK_CONTAGEMESTOQUEITEM, FK_CONTAGEMESTOQUE, FK_PRODUTO, CONTAGEM1) "
            "VALUES (3, 4, 'P9', 1)",
        });
    }

    static QStringList Coluna(const QString& sql, int coluna)
    {
        QStringList valores;
        for (const kxsql::TRow& r : kxsql::Select(GetDefaultConnection(), sql))
            valores << kxsql::Text(r[coluna]).trimmed();
        return valores;
    }

    TKxTestDatabase m_db;
};

TEST_F(InventarioDaoTest, InventoriesOfTheCompanysPlacesInTheStatusAsked)
{
    struct Caso {
        int Empresa;
        int Status;
        QStringList Chaves;
    };
    const Caso casos[] = {
        {1, 1, {"1", "4"}}, {1, 2, {"2"}}, {1, 3, {"5"}}, {2, 1, {"3"}}, {2, 2, {}}, {3, 1, {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(testing::Message() << "empresa " << caso.Empresa << " status " << caso.Status);
        EXPECT_EQ(Coluna(TInventarioDao::GetSqlContagens(caso.Empresa, caso.Status), 0), caso.Chaves);
    }
}

TEST_F(InventarioDaoTest, InventoryRowsCarryIdDescriptionAndGenerationDate)
{
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(), TInventarioDao::GetSqlContagens(1, 2));
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(kxsql::Text(linhas.first()[1]).trimmed(), QStringLiteral("INV 2"));
    EXPECT_EQ(linhas.first()[2].toDateTime().date(), QDate(2026, 3, 2));
    const QString sql = TInventarioDao::GetSqlContagens(1, 2);
    EXPECT_TRUE(sql.contains(QStringLiteral("AS \"ID\"")));
    EXPECT_TRUE(sql.contains(QStringLiteral("AS \"Data Geração\"")));
}

TEST_F(InventarioDaoTest, ItemsOfTheCountAskedInTheOrderEntered)
{
    const QString sql = TInventarioDao::GetSqlItensContagem(1);
    EXPECT_EQ(Coluna(sql, 0), QStringList({"P2", "P1"}));
    EXPECT_EQ(Coluna(sql, 1), QStringList({"ANA", "BIA"}));
    const QVector<kxsql::TRow> linhas = kxsql::Select(GetDefaultConnection(), sql);
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas[0][2].toDateTime().date(), QDate(2026, 3, 1));
    EXPECT_EQ(kxsql::Text(linhas[0][3]).toDouble(), 8);
    EXPECT_EQ(kxsql::Text(linhas[0][4]).toDouble(), 7);
    EXPECT_EQ(kxsql::Text(linhas[0][5]).toDouble(), 6);
    EXPECT_EQ(Coluna(TInventarioDao::GetSqlItensContagem(4), 0), QStringList({"P9"}));
    EXPECT_TRUE(Coluna(TInventarioDao::GetSqlItensContagem(99), 0).isEmpty());
}

}  // namespace
