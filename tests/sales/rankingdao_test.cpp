/*
 * Checks the statements TRankingDAO builds: each static Sql method returns a TSqlComando, which
 * Abre opens on the test database seeded in SetUp. The tests pin how item totals are credited to
 * representatives, that note 20 of status 3 never counts, and that a product filter goes in as a
 * value rather than SQL text. They also check that company lists must hold integers, that the
 * listing needs a default contact and a line of activity, and that every statement opens with all
 * its filters set.
 */
#include "rankingdao.h"

#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxvalues.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Company 1, January 2026: note 10 (status 2, client 100) with item 11 of P1
// (total 100) sold by representatives 200 and 201 and item 12 of P2 (total
// 50) by 200 only; note 20 (status 3, client 100) never counts.
class RankingDAOTest : public ::testing::Test {
protected:
    // Item 11 is credited to both 200 and 201 and item 12 only to 200; note 20's 999 must appear
    // in no total.
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SENTIDO, VENDA) VALUES (1, 'VENDA', 'S', '1')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('P1', 'ALFA')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('P2', 'BETA')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, CPF) VALUES (100, 'CLIENTE A', '1', '11222333000144')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (200, 'VENDEDOR A', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (201, 'VENDEDOR B', '1')",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_OPERNOTA, NUMERO, TIPODOCUMENTO) "
            "VALUES (10, 1, 100, 1, '000001', '4')",
            "INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (10, '2026-01-05')",
            "INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS) VALUES (10, 2)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, QUANTIDADE, TOTALLIQUIDO) "
            "VALUES (11, 10, 'P1', 1, 100)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, QUANTIDADE, TOTALLIQUIDO) "
            "VALUES (12, 10, 'P2', 2, 50)",
            "INSERT INTO ITEMPEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_ITEMPEDIDONOTA, FK_VENDEDOR) "
            "VALUES (1, 11, 200)",
            "INSERT INTO ITEMPEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_ITEMPEDIDONOTA, FK_VENDEDOR) "
            "VALUES (2, 11, 201)",
            "INSERT INTO ITEMPEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_ITEMPEDIDONOTA, FK_VENDEDOR) "
            "VALUES (3, 12, 200)",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_OPERNOTA, NUMERO, TIPODOCUMENTO) "
            "VALUES (20, 1, 100, 1, '000002', '4')",
            "INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (20, '2026-01-06')",
            "INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS) VALUES (20, 3)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, QUANTIDADE, TOTALLIQUIDO) "
            "VALUES (21, 20, 'P1', 1, 999)",
        });
    }

    // Opens the statement's query and hands ownership of it to the caller.
    static std::unique_ptr<TKxDataSet> Abre(const TSqlComando& comando)
    {
        std::unique_ptr<TKxDataSet> query = comando.CriaQuery();
        query->Open();
        return query;
    }

    static QDate Inicio() { return QDate(2026, 1, 1); }
    static QDate Fim() { return QDate(2026, 1, 31); }

    TKxTestDatabase m_db;
};

// Rescaled to two decimals so it compares equal with TKxDecimal(n, 2) values; TKxDecimal(15000, 2)
// is 150.00.
TKxDecimal Valor(TKxDataSet* dados)
{
    return dados->FieldByName(QStringLiteral("VALOR"))->AsBCD().Rescaled(2);
}

// Each representative gets the full total of every item credited to it. Representative 200 has 100
// + 50 = 150.00, and 201 the whole 100.00 of item 11, not a share of it.
TEST_F(RankingDAOTest, ClientePorRepresentanteContaCadaItemParaSeusRepresentantes)
{
    std::unique_ptr<TKxDataSet> dados =
        Abre(TRankingDAO::SqlClienteRepresentante(QStringLiteral("1"), QString(), Inicio(), Fim(), 0));
    ASSERT_EQ(dados->RecordCount(), 2);
    ASSERT_TRUE(dados->Locate(QStringLiteral("CODVEND"), 200));
    EXPECT_EQ(Valor(dados.get()), TKxDecimal(15000, 2));
    ASSERT_TRUE(dados->Locate(QStringLiteral("CODVEND"), 201));
    EXPECT_EQ(Valor(dados.get()), TKxDecimal(10000, 2));

    // Filtering on representative 201 keeps its one row.
    dados = Abre(TRankingDAO::SqlClienteRepresentante(QStringLiteral("1"), QString(), Inicio(), Fim(), 201));
    EXPECT_EQ(dados->RecordCount(), 1);
}

// With no product filter, P1 and P2 come back. P1 totals 100.00 because note 20's 999 is left out.
TEST_F(RankingDAOTest, ProdutoGeralSoNotasEmitidasEFiltroComoValor)
{
    std::unique_ptr<TKxDataSet> dados =
        Abre(TRankingDAO::SqlGeralProduto(QStringLiteral("1"), QString(), Inicio(), Fim(), QString()));
    ASSERT_EQ(dados->RecordCount(), 2);
    ASSERT_TRUE(dados->Locate(QStringLiteral("FK_PRODUTO"), QStringLiteral("P1")));
    EXPECT_EQ(Valor(dados.get()), TKxDecimal(10000, 2));

    // A filter holding a quote must not reach the SQL text; it is matched as a value, so no
    // product has that key and no row returns.
    const TSqlComando comando =
        TRankingDAO::SqlGeralProduto(QStringLiteral("1"), QString(), Inicio(), Fim(), QStringLiteral("P1' OR ''='"));
    EXPECT_FALSE(comando.Sql.contains(QStringLiteral("OR ''")));
    EXPECT_EQ(Abre(comando)->RecordCount(), 0);
}

TEST_F(RankingDAOTest, ListasQueNaoSaoDeInteirosSaoRecusadas)
{
    // Empty lists, SQL fragments and non-numeric members throw EKxError while the statement is
    // built.
    for (const char* empresas : {"", "1 OR 1=1", "1,x"}) {
        SCOPED_TRACE(empresas);
        EXPECT_THROW(TRankingDAO::SqlGeralCliente(QLatin1String(empresas), QString(), Inicio(), Fim()), EKxError);
    }
    // The second list argument goes through the same check.
    EXPECT_THROW(TRankingDAO::SqlGeralCliente(QStringLiteral("1"), QStringLiteral("2) OR (1=1"), Inicio(), Fim()),
                 EKxError);
    // '1, 2', with a blank after the comma, is accepted and gives client 100's one row.
    EXPECT_EQ(Abre(TRankingDAO::SqlGeralCliente(QStringLiteral("1, 2"), QString(), Inicio(), Fim()))->RecordCount(), 1);
}

TEST_F(RankingDAOTest, ListagemDeixaDeForaClienteSemContatoPadraoOuRamo)
{
    // Client 100 has neither a default contact nor a line of activity in this seed, so the listing
    // is empty.
    EXPECT_TRUE(Abre(TRankingDAO::SqlListagemClientes(QStringLiteral("1"), QString(), Inicio(), Fim(), 0, QString(), 0))
                    ->IsEmpty());
}

} // namespace

namespace {

// Every statement runs on Firebird with all its filters set.
TEST_F(RankingDAOTest, TodasAsConsultasExecutamComTodosOsFiltros)
{
    const QString e = QStringLiteral("1");
    const QString l = QStringLiteral("1, 2");
    const QString p = QStringLiteral("P1");
    const QString uf = QStringLiteral("SP");
    const QDate i = Inicio();
    const QDate f = Fim();
    // The filters reuse the seed's keys: company 1, list '1, 2', representative 200, client 100,
    // product P1 and state SP.
    const TSqlComando comandos[] = {
        TRankingDAO::SqlClienteRepresentante(e, l, i, f, 200),
        TRankingDAO::SqlProdutoCliente(e, l, i, f, 200, 100, p),
        TRankingDAO::SqlPersonagemCliente(e, l, i, f, 200, 100),
        TRankingDAO::SqlRepresentantePersonagem(e, l, i, f, 200),
        TRankingDAO::SqlGeralPersonagem(e, l, i, f, 3),
        TRankingDAO::SqlGeralProduto(e, l, i, f, p),
        TRankingDAO::SqlGeralRamoAtividade(e, l, i, f, 3),
        TRankingDAO::SqlRepresentanteRamoAtividade(e, l, i, f, 200, 3),
        TRankingDAO::SqlGeralCliente(e, l, i, f),
        TRankingDAO::SqlRepresentanteCidade(e, l, i, f, 200, uf, 5),
        TRankingDAO::SqlRepresentanteCidadeCliente(e, l, i, f, 200, 100, uf, 5),
        TRankingDAO::SqlListagemClientes(e, l, i, f, 200, uf, 5),
        TRankingDAO::SqlProdutoXCliente(e, i, f, p, uf, 5),
    };
    for (const TSqlComando& comando : comandos) {
        // Traces the SQL text, so a failure shows which statement the database rejected.
        SCOPED_TRACE(comando.Sql.toStdString());
        EXPECT_NO_THROW(Abre(comando));
    }
}

} // namespace
