/*
 * Tests the portfolio transfer handle against a seeded test database. SetUp inserts users,
 * sellers, parties and seller-to-party links. Each transfer test selects the origin user's current
 * links through the client DAO query, hands that open dataset to the handle's Vinculos and then
 * calls Transferir with a destination user key. Checks read the link and log tables straight
 * through small SQL helpers. The cases cover a full move, a rollback forced by a check constraint
 * on the log table and a refused destination, and a last test covers company look-ups by CNPJ
 * text.
 */
#include "transferenciacarteirahandle.h"

#include "clientedao.h"
#include "empresadao.h"
#include "empresahandle.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxexception.h"
#include "kxfield.h"
#include "sqlcomando.h"
#include "testdatabase.h"

#include <QDate>

#include <gtest/gtest.h>

#include <memory>

namespace {

// User 10 holds sellers 101 and 102; user 20 holds seller 201; user 30 has
// no seller. Clients 1 to 4 are in 101's or 102's portfolio; 201 once had
// client 2 (ended long ago) and holds client 4 now.
class TransferenciaCarteiraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Link 2 ends in 2099, so it still counts as current, while link 5 ended in 2020 and so
        // does not make 201 a holder of client 2. Restarting the sequence at 100 keeps every link
        // the transfer creates above the seeded keys 1 to 6, which is how the first test tells new
        // links from old ones.
        m_db.Execute({
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME) VALUES (10, 'ORIGEM', 'ORIGEM')",
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME) VALUES (20, 'DESTINO', 'DESTINO')",
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME) VALUES (30, 'SEMVENDEDOR', 'SEM VENDEDOR')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR, FK_COOPERADORVENDEDOR) VALUES (101, 'VEND A', '1', 10)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR, FK_COOPERADORVENDEDOR) VALUES (102, 'VEND B', '1', 10)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR, FK_COOPERADORVENDEDOR) VALUES (201, 'VEND C', '1', 20)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (1, 'UM', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (2, 'DOIS', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, PRECLIENTE) VALUES (3, 'TRES', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (4, 'QUATRO', '1')",
            "INSERT INTO FATVENDEDORCLIENTE (PK_VENDEDORCLIENTE, FK_VENDEDOR, FK_CLIFOR, DATAINICIO) "
            "VALUES (1, 101, 1, '2020-01-01')",
            "INSERT INTO FATVENDEDORCLIENTE (PK_VENDEDORCLIENTE, FK_VENDEDOR, FK_CLIFOR, DATAINICIO, DATATERMINO) "
            "VALUES (2, 101, 2, '2020-01-01', '2099-12-31')",
            "INSERT INTO FATVENDEDORCLIENTE (PK_VENDEDORCLIENTE, FK_VENDEDOR, FK_CLIFOR) VALUES (3, 102, 3)",
            "INSERT INTO FATVENDEDORCLIENTE (PK_VENDEDORCLIENTE, FK_VENDEDOR, FK_CLIFOR) VALUES (4, 101, 4)",
            "INSERT INTO FATVENDEDORCLIENTE (PK_VENDEDORCLIENTE, FK_VENDEDOR, FK_CLIFOR, DATAINICIO, DATATERMINO) "
            "VALUES (5, 201, 2, '2019-01-01', '2020-01-01')",
            "INSERT INTO FATVENDEDORCLIENTE (PK_VENDEDORCLIENTE, FK_VENDEDOR, FK_CLIFOR, DATAINICIO) "
            "VALUES (6, 201, 4, '2021-01-01')",
            "ALTER SEQUENCE FATVENDEDORCLIENTE RESTART WITH 100",
        });
        // Today is read from the connection, so the expected start and end dates follow the
        // database's day rather than the test machine's clock.
        m_hoje = m_db.Connection()->DATE();
    }

    // The origin user's current links, all chosen.
    std::unique_ptr<TKxDataSet> Selecao()
    {
        // This asks for user 10's links current on m_hoje: links 1, 2 and 4 of seller 101 and link
        // 3 of seller 102, which makes four rows.
        std::unique_ptr<TKxDataSet> vinculos = TClienteDAO::SqlClientesVendedor(10, m_hoje).CriaQuery();
        vinculos->Open();
        return vinculos;
    }

    // This yields the first column of the first row as text, and a null QString when there is no
    // row or the value is NULL, so Conta turns both into 0 through toInt.
    static QString Valor(const QString& sql)
    {
        std::unique_ptr<TKxDataSet> linha = OpenSQL(sql);
        return linha->IsEmpty() || linha->Fields(0)->IsNull() ? QString() : linha->Fields(0)->AsString();
    }
    static int Conta(const QString& sql) { return Valor(sql).toInt(); }
    // This gives an empty string while the link is open. Callers take left(10) so that only the
    // date part is compared.
    QString Termino(int vinculo) const
    {
        return Valor(QStringLiteral("SELECT DATATERMINO FROM FATVENDEDORCLIENTE WHERE PK_VENDEDORCLIENTE = %1").arg(vinculo));
    }

    TKxTestDatabase m_db;
    QDate m_hoje;
};

TEST_F(TransferenciaCarteiraTest, MovesEveryChosenPartyAndEndsEachLinkLeftByItsOwnKey)
{
    std::unique_ptr<TKxDataSet> vinculos = Selecao();
    ASSERT_EQ(vinculos->RecordCount(), 4);
    TTransferenciaCarteiraHandle handle;
    handle.Vinculos = vinculos.get();
    // User 20 holds seller 201, which already has client 4 through link 6, so client 4 is skipped.
    // Client 2 still moves because 201's own link to it ended in 2020. The result is 3 moved and 1
    // ignored.
    handle.Transferir(20);
    EXPECT_EQ(handle.Transferidos(), 3);
    EXPECT_EQ(handle.Ignorados(), 1);
    // No transaction may be left open after a successful run.
    EXPECT_FALSE(m_db.Connection()->InTransaction());

    const QString ontem = m_hoje.addDays(-1).toString(Qt::ISODate);
    const QString hoje = m_hoje.toString(Qt::ISODate);
    // Links of both origin sellers end yesterday; the skipped party's stays open.
    const struct {
        int vinculo;
        QString termino;
    } origens[] = {{1, ontem}, {2, ontem}, {3, ontem}, {4, QString()}};
    for (const auto& origem : origens) {
        SCOPED_TRACE(origem.vinculo);
        EXPECT_EQ(Termino(origem.vinculo).left(10), origem.termino);
    }
    // New links from today: the open one stays open, the one with an end carries it.
    const struct {
        int cliFor;
        const char* termino;
    } novos[] = {{1, ""}, {2, "2099-12-31"}, {3, ""}};
    for (const auto& novo : novos) {
        SCOPED_TRACE(novo.cliFor);
        auto linha = OpenSQL(QStringLiteral("SELECT DATAINICIO, DATATERMINO FROM FATVENDEDORCLIENTE "
                                            "WHERE FK_VENDEDOR = 201 AND FK_CLIFOR = %1 AND PK_VENDEDORCLIENTE >= 100")
                                 .arg(novo.cliFor));
        ASSERT_EQ(linha->RecordCount(), 1);
        EXPECT_EQ(linha->Fields(0)->AsDateTime().date(), m_hoje);
        EXPECT_EQ(linha->Fields(1)->IsNull() ? QString() : linha->Fields(1)->AsDateTime().date().toString(Qt::ISODate),
                  QString::fromLatin1(novo.termino));
    }
    // The party the destination holds: no new link, no log row.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FATVENDEDORCLIENTE WHERE FK_CLIFOR = 4")), 2);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ALLTRANSFERENCIACARTEIRA")), 3);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ALLTRANSFERENCIACARTEIRA WHERE FK_CLIFOR = 4")), 0);
    // The origin seller logged is the one on the party's own link, 102 for client 3 and not 101,
    // so a single transfer can log several origin sellers.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ALLTRANSFERENCIACARTEIRA WHERE FK_CLIFOR = 3 AND "
                                   "FK_VENDEDORORIGEM = 102 AND FK_VENDEDORDESTINO = 201 AND DATATRANSFERENCIA = '%1'")
                  .arg(hoje)),
              1);
    // From today on the origin user's selection holds only the party kept.
    std::unique_ptr<TKxDataSet> depois = Selecao();
    // Links 1 to 3 ended yesterday, so only client 4's link 4 is still current for user 10.
    ASSERT_EQ(depois->RecordCount(), 1);
    EXPECT_EQ(depois->FieldByName(QStringLiteral("FK_CLIFOR"))->AsInteger(), 4);
}

TEST_F(TransferenciaCarteiraTest, AFailureHalfWayLeavesEveryLinkAndTheLogAsTheyWere)
{
    // Logging client 3 now fails inside the transfer, after other parties may already have been
    // written.
    m_db.Execute({"ALTER TABLE ALLTRANSFERENCIACARTEIRA ADD CONSTRAINT CK_TESTE_FALHA CHECK (FK_CLIFOR <> 3)"});
    std::unique_ptr<TKxDataSet> vinculos = Selecao();
    TTransferenciaCarteiraHandle handle;
    handle.Vinculos = vinculos.get();
    EXPECT_THROW(handle.Transferir(20), EKxError);
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    // All six seeded links are still there and no new ones were created, so earlier writes were
    // rolled back rather than kept.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FATVENDEDORCLIENTE")), 6);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ALLTRANSFERENCIACARTEIRA")), 0);
    for (int vinculo : {1, 3, 4})
        EXPECT_TRUE(Termino(vinculo).isEmpty()) << vinculo;
    // Link 2 keeps its 2099 end rather than yesterday's date.
    EXPECT_EQ(Termino(2).left(10), QStringLiteral("2099-12-31"));
}

TEST_F(TransferenciaCarteiraTest, ADestinationUserWithoutSellerIsRefusedAndNothingIsWritten)
{
    std::unique_ptr<TKxDataSet> vinculos = Selecao();
    TTransferenciaCarteiraHandle handle;
    handle.Vinculos = vinculos.get();
    try {
        // User 30 has no seller row, so there is no destination seller to move links to.
        handle.Transferir(30);
        FAIL() << "refused expected";
    } catch (const EKxError& erro) {
        // The error carries the handle's public constant, so callers can compare against it.
        EXPECT_EQ(erro.Message(), TTransferenciaCarteiraHandle::MensagemSemVendedor);
        EXPECT_TRUE(erro.Message().startsWith(QLatin1Char('-')));
    }
    // The refusal happens before anything is written to either table.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FATVENDEDORCLIENTE")), 6);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ALLTRANSFERENCIACARTEIRA")), 0);
}

// Companies: the look-ups other areas ask for; the CNPJ travels as text.
TEST(EmpresaHandleTest, SameCnpjFindsAnotherCompanyByTextLeadingZerosIncluded)
{
    TKxTestDatabase db;
    // Company 1 comes from the fresh database. The branch's name is padded with spaces, and its
    // CNPJ starts with a zero.
    db.Execute({
        "UPDATE ALLEMPRESAS SET CNPJ = '11222333000181' WHERE PK_EMPRESAS = 1",
        "INSERT INTO ALLEMPRESAS (PK_EMPRESAS, NOMEEMPRESA, CNPJ, FK_PREFERENCIA) VALUES (2, 'FILIAL   ', "
        "'04252011000110', 1)",
    });
    const struct {
        const char* cnpj;
        qint64 empresa;
        const char* resposta;
    } casos[] = {
        {"11222333000181", 1, ""},
        {"11222333000181", 2, "1 Empresa"},
        {"04252011000110", 1, "2 FILIAL"},
        {" 04252011000110 ", 1, "2 FILIAL"},
        // Compared as a number the leading zero would vanish: never found this way.
        {"4252011000110", 1, ""},
        // Text that would change an unquoted statement is only a value here.
        {"0 OR 1=1", 1, ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.cnpj);
        EXPECT_EQ(TEmpresaHandle::EmpresaComMesmoCNPJ(QString::fromLatin1(caso.cnpj), caso.empresa),
                  QString::fromLatin1(caso.resposta));
    }
    // An unknown company key gives preference 0.
    EXPECT_EQ(TEmpresaHandle::GetPreferencia(2), 1);
    EXPECT_EQ(TEmpresaHandle::GetPreferencia(99), 0);
    // Key 0 lists every company, while a specific key lists only that one. The name column is
    // trimmed because it keeps the padding.
    std::unique_ptr<TKxDataSet> todas = TEmpresaDAO::SqlEmpresas(0).CriaQuery();
    todas->Open();
    EXPECT_EQ(todas->RecordCount(), 2);
    std::unique_ptr<TKxDataSet> uma = TEmpresaDAO::SqlEmpresas(2).CriaQuery();
    uma->Open();
    ASSERT_EQ(uma->RecordCount(), 1);
    EXPECT_EQ(uma->FieldByName(QStringLiteral("Nome"))->AsString().trimmed(), QStringLiteral("FILIAL"));
}

} // namespace
