// Balances and reserved totals the database keeps from movement and
// reservation rows, written here with plain SQL as any writer would.
#include "kxconnection.h"
#include "testdatabase.h"
#include "kxsql.h"

#include <gtest/gtest.h>

#include <QDate>

#include <utility>
#include <vector>

namespace {

const QStringList kCadastros{
    "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('P-1', 'PARAFUSO')",
    "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('P-2', 'PORCA')",
    "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)",
    "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (2, 'LOJA', 1)",
};

struct Movimento {
    const char* produto;
    int local;
    const char* data;  // dd/MM
    const char* entrada;
    const char* saida;
};

void Insere(TKxConnection* conexao, const Movimento& m, int chave)
{
    kxsql::Exec(conexao,
                QStringLiteral("INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_LOCALESTOQUE, FK_PRODUTO, DATA, "
                               "QUANTENTRADA, QUANTSAIDA, TIPOLANCAMENTO) "
                               "VALUES (:K, :L, :P, :D, CAST(:E AS NUMERIC(18,6)), CAST(:S AS NUMERIC(18,6)), "
                               "IIF(CAST(:E2 AS NUMERIC(18,6)) > 0, 'E', 'S'))"),
                {{"K", chave},
                 {"L", m.local},
                 {"P", QString::fromLatin1(m.produto)},
                 {"D", QDateTime(QDate::fromString(QString::fromLatin1(m.data) + "/2026", "dd/MM/yyyy"),
                                 QTime(10, 30))},
                 {"E", QString::fromLatin1(m.entrada)},
                 {"S", QString::fromLatin1(m.saida)},
                 {"E2", QString::fromLatin1(m.entrada)}});
}

// "dd/MM=saldo" of every balance row of a product and place, by date.
QString Historico(TKxConnection* conexao, const QString& produto, int local)
{
    QStringList partes;
    for (const kxsql::TRow& linha :
         kxsql::Select(conexao,
                       QStringLiteral("SELECT DATA, CAST(SALDO AS VARCHAR(30)) FROM FATSALDOPRODUTO "
                                      "WHERE FK_PRODUTO = :P AND FK_LOCALESTOQUE = :L ORDER BY DATA"),
                       {{"P", produto}, {"L", local}}))
        partes << linha[0].toDate().toString("dd/MM") + "=" + linha[1].toString();
    return partes.join(QLatin1Char(' '));
}

QString Reservado(TKxConnection* conexao, const QString& produto, int local)
{
    const auto linhas = kxsql::Select(conexao,
                                      QStringLiteral("SELECT CAST(QTDRESERVA AS VARCHAR(30)) FROM PRODUTORESERVA "
                                                     "WHERE FK_PRODUTO = :P AND FK_LOCALESTOQUE = :L"),
                                      {{"P", produto}, {"L", local}});
    return linhas.isEmpty() ? QStringLiteral("<none>") : linhas[0][0].toString();
}

class SaldosDb : public ::testing::Test {
protected:
    void SetUp() override { m_db.Execute(kCadastros); }
    TKxConnection* Conexao() { return m_db.Connection(); }
    TKxTestDatabase m_db;
};

struct CasoSaldo {
    const char* nome;
    std::vector<Movimento> movimentos;
    const char* historicoP1L1;
};

// Rows are inserted in the order listed, so a back-dated row comes after
// later ones; the day rows must end as the running sum by date.
const std::vector<CasoSaldo> kCasosSaldo{
    {"entrada_e_saida_no_dia", {{"P-1", 1, "05/03", "10", "0"}, {"P-1", 1, "05/03", "0", "3.5"}}, "05/03=6.500000"},
    {"dias_seguidos",
     {{"P-1", 1, "01/03", "10", "0"}, {"P-1", 1, "03/03", "0", "4"}, {"P-1", 1, "07/03", "2", "0"}},
     "01/03=10.000000 03/03=6.000000 07/03=8.000000"},
    {"retroativo_altera_os_dias_seguintes",
     {{"P-1", 1, "05/03", "10", "0"}, {"P-1", 1, "09/03", "0", "2"}, {"P-1", 1, "02/03", "1.25", "0"}},
     "02/03=1.250000 05/03=11.250000 09/03=9.250000"},
    {"retroativo_entre_dois_dias_parte_do_anterior",
     {{"P-1", 1, "01/03", "10", "0"}, {"P-1", 1, "09/03", "0", "2"}, {"P-1", 1, "05/03", "0", "3"}},
     "01/03=10.000000 05/03=7.000000 09/03=5.000000"},
    {"saldo_negativo", {{"P-1", 1, "01/03", "0", "4"}, {"P-1", 1, "02/03", "1", "0"}},
     "01/03=-4.000000 02/03=-3.000000"},
    {"outros_produtos_e_locais_nao_entram",
     {{"P-1", 1, "01/03", "10", "0"}, {"P-2", 1, "01/03", "7", "0"}, {"P-1", 2, "01/03", "0", "5"}},
     "01/03=10.000000"},
    {"seis_casas", {{"P-1", 1, "01/03", "0.000001", "0"}, {"P-1", 1, "01/03", "1234567.123456", "0"}},
     "01/03=1234567.123457"},
};

TEST_F(SaldosDb, DayRowsFollowTheMovementsInAnyOrder)
{
    for (const CasoSaldo& caso : kCasosSaldo) {
        SCOPED_TRACE(caso.nome);
        kxsql::Exec(Conexao(), "DELETE FROM FATMOVESTOQUE");
        kxsql::Exec(Conexao(), "DELETE FROM FATSALDOPRODUTO");
        int chave = 1;
        for (const Movimento& m : caso.movimentos)
            Insere(Conexao(), m, chave++);
        EXPECT_EQ(Historico(Conexao(), "P-1", 1), QString::fromLatin1(caso.historicoP1L1));
    }
}

TEST_F(SaldosDb, DeletingAndEditingMovementsTakeTheirQuantityBack)
{
    Insere(Conexao(), {"P-1", 1, "01/03", "10", "0"}, 1);
    Insere(Conexao(), {"P-1", 1, "05/03", "0", "4"}, 2);
    Insere(Conexao(), {"P-1", 1, "08/03", "3", "0"}, 3);

    kxsql::Exec(Conexao(), "DELETE FROM FATMOVESTOQUE WHERE PK_MOVESTOQUE = 2");
    EXPECT_EQ(Historico(Conexao(), "P-1", 1), "01/03=10.000000 05/03=10.000000 08/03=13.000000");

    // Moving a row to another place and date leaves the first place as if it
    // never had it.
    kxsql::Exec(Conexao(),
                "UPDATE FATMOVESTOQUE SET FK_LOCALESTOQUE = 2, DATA = '2026-03-06 08:00:00' WHERE PK_MOVESTOQUE = 1");
    EXPECT_EQ(Historico(Conexao(), "P-1", 1), "01/03=0.000000 05/03=0.000000 08/03=3.000000");
    EXPECT_EQ(Historico(Conexao(), "P-1", 2), "06/03=10.000000");

    // A change of description only leaves the balances alone.
    kxsql::Exec(Conexao(), "UPDATE FATMOVESTOQUE SET DESCRICAO = 'X' WHERE PK_MOVESTOQUE = 3");
    EXPECT_EQ(Historico(Conexao(), "P-1", 1), "01/03=0.000000 05/03=0.000000 08/03=3.000000");

    // A reversal row carries "E" with the quantity in the exit column: it
    // leaves, whatever the type says.
    kxsql::Exec(Conexao(),
                "INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_LOCALESTOQUE, FK_PRODUTO, DATA, QUANTSAIDA, "
                "TIPOLANCAMENTO) VALUES (4, 1, 'P-1', '2026-03-08 09:00:00', 1, 'E')");
    EXPECT_EQ(Historico(Conexao(), "P-1", 1), "01/03=0.000000 05/03=0.000000 08/03=2.000000");
}

TEST_F(SaldosDb, ReplayingAProductsMovementsRebuildsItsBalances)
{
    Insere(Conexao(), {"P-1", 1, "01/03", "10", "0"}, 1);
    Insere(Conexao(), {"P-1", 1, "04/03", "0", "4"}, 2);
    const QString antes = Historico(Conexao(), "P-1", 1);

    // The balance correction deletes the movements, then the balance rows, and
    // inserts the same movements again.
    kxsql::Exec(Conexao(), "DELETE FROM FATMOVESTOQUE WHERE FK_PRODUTO = 'P-1'");
    kxsql::Exec(Conexao(), "DELETE FROM FATSALDOPRODUTO WHERE FK_PRODUTO = 'P-1'");
    Insere(Conexao(), {"P-1", 1, "04/03", "0", "4"}, 3);
    Insere(Conexao(), {"P-1", 1, "01/03", "10", "0"}, 4);
    EXPECT_EQ(Historico(Conexao(), "P-1", 1), antes);
}

TEST_F(SaldosDb, AFailedPostingLeavesNoBalance)
{
    // A movement of an unregistered product is refused and the caller's whole
    // transaction goes back, balances included.
    EXPECT_ANY_THROW(Conexao()->RunInTransaction([&](TFbTransaction&) {
        Insere(Conexao(), {"P-1", 1, "01/03", "10", "0"}, 1);
        Insere(Conexao(), {"NAO-EXISTE", 1, "01/03", "1", "0"}, 2);
    }));
    EXPECT_EQ(Historico(Conexao(), "P-1", 1), "");
}

struct ItemReserva {
    int chave;
    const char* produto;
    int local;
    const char* reserva;
    const char* baixado;
};

// Each item counts what is still reserved on it and never less than nothing.
TEST_F(SaldosDb, ReservedTotalsFollowTheItems)
{
    const std::vector<ItemReserva> itens{
        {101, "P-1", 1, "10", "0"},
        {102, "P-1", 1, "5", "2"},
        {103, "P-1", 1, "3", "4"},  // consumed past its reservation: counts 0
        {104, "P-1", 2, "7", "0"},
        {105, "P-2", 1, "1.5", "0"},
    };
    for (const ItemReserva& item : itens)
        kxsql::Exec(Conexao(),
                    QStringLiteral("INSERT INTO PRODUTORESERVAITEM (FK_ITEMPEDIDONOTA, FK_PRODUTO, FK_LOCALESTOQUE, "
                                   "QTDRESERVA, QTDBAIXADO, ORIGEM) VALUES (:I, :P, :L, CAST(:R AS NUMERIC(18,6)), "
                                   "CAST(:B AS NUMERIC(18,6)), 'PV')"),
                    {{"I", item.chave},
                     {"P", QString::fromLatin1(item.produto)},
                     {"L", item.local},
                     {"R", QString::fromLatin1(item.reserva)},
                     {"B", QString::fromLatin1(item.baixado)}});
    EXPECT_EQ(Reservado(Conexao(), "P-1", 1), "13.000000");
    EXPECT_EQ(Reservado(Conexao(), "P-1", 2), "7.000000");
    EXPECT_EQ(Reservado(Conexao(), "P-2", 1), "1.500000");
    EXPECT_EQ(Reservado(Conexao(), "P-2", 2), "<none>");

    struct Passo {
        const char* nome;
        const char* sql;
        const char* p1l1;
        const char* p1l2;
    };
    const std::vector<Passo> passos{
        {"baixa_parcial", "UPDATE PRODUTORESERVAITEM SET QTDBAIXADO = 4 WHERE FK_ITEMPEDIDONOTA = 101", "9.000000",
         "7.000000"},
        {"baixa_alem_da_reserva", "UPDATE PRODUTORESERVAITEM SET QTDBAIXADO = 12 WHERE FK_ITEMPEDIDONOTA = 101",
         "3.000000", "7.000000"},
        {"finalizado", "UPDATE PRODUTORESERVAITEM SET QTDRESERVA = QTDBAIXADO WHERE FK_ITEMPEDIDONOTA = 102",
         "0.000000", "7.000000"},
        {"devolve_baixa_do_item_estourado", "UPDATE PRODUTORESERVAITEM SET QTDBAIXADO = 1 WHERE FK_ITEMPEDIDONOTA = 103",
         "2.000000", "7.000000"},
        {"troca_de_local", "UPDATE PRODUTORESERVAITEM SET FK_LOCALESTOQUE = 2 WHERE FK_ITEMPEDIDONOTA = 103",
         "0.000000", "9.000000"},
        {"excluido", "DELETE FROM PRODUTORESERVAITEM WHERE FK_ITEMPEDIDONOTA = 104", "0.000000", "2.000000"},
    };
    for (const Passo& passo : passos) {
        SCOPED_TRACE(passo.nome);
        kxsql::Exec(Conexao(), QString::fromLatin1(passo.sql));
        EXPECT_EQ(Reservado(Conexao(), "P-1", 1), QString::fromLatin1(passo.p1l1));
        EXPECT_EQ(Reservado(Conexao(), "P-1", 2), QString::fromLatin1(passo.p1l2));
    }
    EXPECT_EQ(Reservado(Conexao(), "P-2", 1), "1.500000");
}

TEST_F(SaldosDb, ReservationItemsWithoutKeyOrConsumptionGetThem)
{
    // The reservation writer leaves the key and the consumed quantity empty.
    kxsql::Exec(Conexao(), "INSERT INTO PRODUTORESERVAITEM (FK_ITEMPEDIDONOTA, FK_PRODUTO, FK_LOCALESTOQUE, "
                           "QTDRESERVA, ORIGEM) VALUES (7, 'P-1', 1, 4, 'RM')");
    const auto linhas = kxsql::Select(
        Conexao(), "SELECT PK_PRODUTORESERVAITEM, CAST(QTDBAIXADO AS VARCHAR(30)) FROM PRODUTORESERVAITEM");
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_GT(linhas[0][0].toLongLong(), 0);
    EXPECT_EQ(linhas[0][1].toString(), "0.000000");
    EXPECT_EQ(Reservado(Conexao(), "P-1", 1), "4.000000");
}

TEST_F(SaldosDb, DeletingAMovementDeletesItsNoteLinks)
{
    Insere(Conexao(), {"P-1", 1, "01/03", "10", "0"}, 1);
    kxsql::Exec(Conexao(), "INSERT INTO ITEMNOTAMOVESTOQUELINK (PK_ITEMNOTAMOVESTOQUELINK, FK_ITEMNOTA, FK_MOVESTOQUE) "
                           "VALUES (1, 50, 1)");
    kxsql::Exec(Conexao(), "DELETE FROM FATMOVESTOQUE WHERE PK_MOVESTOQUE = 1");
    EXPECT_EQ(kxsql::Select(Conexao(), "SELECT COUNT(*) FROM ITEMNOTAMOVESTOQUELINK")[0][0].toInt(), 0);
}

}  // namespace
