/*
 * Tests the SQL that TCliForDAO, TClienteDAO and TClienteFacade build for parties (clients,
 * suppliers, pre-clients, sellers) against a seeded test database. Most builders return a
 * TSqlComando: its text names parameters and Params holds their values. Each test checks that a
 * quoted value never appears in the text, opens the statement through CriaQuery and compares the
 * rows it gives. Key and filter lists are parsed into numbers, and anything else is refused with
 * EKxError. A derived fixture adds companies and per-company limits, then sets the runtime
 * session's company and commercial preferences before asking for credit data.
 */
#include "clientedao.h"
#include "clientefacade.h"
#include "clifordao.h"
#include "sqlcomando.h"

#include "config.h"
#include "empresa.h"
#include "prefcomercial.h"
#include "session.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Looks the name up in the RDB$RELATIONS catalogue with the name bound as a parameter, so callers
// pass it in the catalogue's upper case.
bool TableExists(const QString& name)
{
    // The statement and its parameters are held together, and PrimeiroValor reads the first column
    // of the first row.
    const TSqlComando comando{QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NOME"),
                              {{QStringLiteral("NOME"), name}}};
    return comando.PrimeiroValor().toInt() > 0;
}

// The first column of every row, as text.
QStringList Column(const TSqlComando& comando, int column = 0)
{
    // The query is built from the command's text and Params and is owned here, so it is freed when
    // the function returns.
    std::unique_ptr<TKxDataSet> query = comando.CriaQuery();
    query->Open();
    QStringList values;
    // Walks every row in the order the statement gives. A statement with no rows gives an empty
    // list.
    for (query->First(); !query->Eof(); query->Next())
        values << query->Fields(column)->AsString();
    return values;
}

// Parties 1 to 6 with addresses, contacts, filters, sellers and relations.
//   1 client "ANA"       filters 1 and 12, reference "REF-1", CPF 52998224725
//   2 client "BETO"      filter 12, situation "I", registered in 2024
//   3 supplier "CARLOS"  filter 1
//   4 pre-client "DORA"
//   5 seller of user 7   6 seller of user 8
class CliForDAOTest : public ::testing::Test {
protected:
    // Creates the two stub tables only when they are absent, so the same SetUp works whether or
    // not the schema already has them.
    void SetUp() override
    {
        // Tables of areas not built here: only the columns these statements read.
        if (!TableExists(QStringLiteral("FATCONDPAGTO")))
            m_db.Execute({QStringLiteral("CREATE TABLE FATCONDPAGTO (PK_CONDPAGTO INTEGER NOT NULL PRIMARY KEY, "
                                         "DESCRICAO VARCHAR(60))")});
        if (!TableExists(QStringLiteral("NOTASAIDA")))
            m_db.Execute({QStringLiteral("CREATE TABLE NOTASAIDA (PK_PEDIDONOTA INTEGER NOT NULL PRIMARY KEY, "
                                         "FK_ENDENTREGA INTEGER)")});
        // UPDATE OR INSERT keeps the seed from failing whether or not activity 5 already exists.
        m_db.Execute({
            QStringLiteral("INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (30, '30 DIAS')"),
            QStringLiteral("UPDATE OR INSERT INTO ALLATIVIDADEEMPRESA (PK_ATIVIDADEEMPRESA, DESCRICAO) VALUES (5, 'COMERCIO') MATCHING (PK_ATIVIDADEEMPRESA)"),
            QStringLiteral("INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR, PRECLIENTE, TRANSPORTADORA, "
                           "SITUACAO, TIPOPESSOA, CPF, REFERENCIA, FK_FILTRO1, FK_FILTRO2, FK_CONDPAGTO, LIMITECREDITO, "
                           "DATACADASTRO, FK_ATIVIDADEEMPRESA) VALUES (1, 'ANA', '1', '0', '0', '0', 'A', 'F', "
                           "'52998224725', 'REF-1', 1, 12, 30, 300, '2026-03-10', 5)"),
            QStringLiteral("INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR, PRECLIENTE, TRANSPORTADORA, "
                           "SITUACAO, TIPOPESSOA, FK_FILTRO3, DATACADASTRO) VALUES (2, 'BETO', '1', '0', '0', '0', 'I', "
                           "'J', 12, '2024-05-01')"),
            QStringLiteral("INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR, PRECLIENTE, TRANSPORTADORA, "
                           "SITUACAO, TIPOPESSOA, CPF, FK_FILTRO10) VALUES (3, 'CARLOS', '0', '1', '0', '0', 'A', 'J', "
                           "'11222333000181', 1)"),
            QStringLiteral("INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR, PRECLIENTE, SITUACAO) "
                           "VALUES (4, 'DORA', '0', '0', '1', 'A')"),
            QStringLiteral("INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR, FK_COOPERADORVENDEDOR) "
                           "VALUES (5, 'VENDEDOR 7', '1', 7)"),
            QStringLiteral("INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR, FK_COOPERADORVENDEDOR) "
                           "VALUES (6, 'VENDEDOR 8', '1', 8)"),
            // Addresses: party 1 has a default billing one and two delivery ones.
            QStringLiteral("INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENTREGA, FATURAMENTO, "
                           "COBRANCA, ENDDEFAULT, ENDERECO, FK_UF, FK_PAIS) VALUES (11, 1, 1, '0', '1', '1', '1', "
                           "'RUA FAT', 'SP', 1058)"),
            QStringLiteral("INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENTREGA, FATURAMENTO, "
                           "COBRANCA, ENDDEFAULT, ENDERECO, FK_UF) VALUES (12, 1, 1, '1', '0', '0', '0', 'RUA ENT', 'RJ')"),
            QStringLiteral("INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENTREGA, FATURAMENTO, "
                           "COBRANCA, ENDDEFAULT, ENDERECO, FK_UF) VALUES (13, 1, 1, '1', '0', '0', '1', 'RUA ENT2', 'MG')"),
            QStringLiteral("INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENTREGA, FATURAMENTO, "
                           "ENDDEFAULT, ENDERECO, FK_UF) VALUES (31, 3, 1, '1', '1', '1', 'RUA FORN', 'SP')"),
            QStringLiteral("INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_ENDENTREGA) VALUES (900, 13)"),
            // Contacts of party 1: default, inactive, never marked, of department 4.
            QStringLiteral("INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FK_CLIFOR, NOME, PADRAO, ATIVO, EMAIL, "
                           "CELULAR, FK_DPTO) VALUES (101, 1, 'PADRAO', '1', '1', 'p@x.com', '11999990000', 4)"),
            QStringLiteral("INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FK_CLIFOR, NOME, PADRAO, ATIVO) "
                           "VALUES (102, 1, 'INATIVO', '1', '0')"),
            QStringLiteral("INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FK_CLIFOR, NOME, PADRAO) "
                           "VALUES (103, 1, 'SEM MARCA', '0')"),
            // Sellers: party 1 with seller 5 until 2026-06-30, party 4 with seller 5 open,
            // party 2 with seller 6.
            QStringLiteral("INSERT INTO FATVENDEDORCLIENTE (PK_VENDEDORCLIENTE, FK_CLIFOR, FK_VENDEDOR, DATAINICIO, "
                           "DATATERMINO) VALUES (1, 1, 5, '2026-01-01', '2026-06-30')"),
            QStringLiteral("INSERT INTO FATVENDEDORCLIENTE (PK_VENDEDORCLIENTE, FK_CLIFOR, FK_VENDEDOR) VALUES (2, 4, 5)"),
            QStringLiteral("INSERT INTO FATVENDEDORCLIENTE (PK_VENDEDORCLIENTE, FK_CLIFOR, FK_VENDEDOR) VALUES (3, 2, 6)"),
            // Relations centred on 1: 2 in 2026, 3 without limits.
            QStringLiteral("INSERT INTO ALLCLIFORRELACIONADOS (PK_CLIFORRELACIONADOS, FK_CLIFORCENTRAL, "
                           "FK_CLIFORRELACIONADOS, DATAINICIO, DATATERMINO, FK_TIPORELACIONAMENTO) "
                           "VALUES (1, 1, 2, '2026-01-01', '2026-12-31', 1)"),
            QStringLiteral("INSERT INTO ALLCLIFORRELACIONADOS (PK_CLIFORRELACIONADOS, FK_CLIFORCENTRAL, "
                           "FK_CLIFORRELACIONADOS, FK_TIPORELACIONAMENTO) VALUES (2, 1, 3, 1)"),
            QStringLiteral("INSERT INTO LICENCAQUIMICA (PK_LICQUIMICA, NUMLIC, ORGAO, VALIDADE, FK_CLIFOR) "
                           "VALUES (1, '123', 'POLÍCIA FEDERAL', '2027-03-31', 1)"),
            QStringLiteral("INSERT INTO LICENCAQUIMICA (PK_LICQUIMICA, NUMLIC, ORGAO, VALIDADE, FK_CLIFOR) "
                           "VALUES (2, '456', 'EXÉRCITO', '2026-01-05', 1)"),
        });
    }

    // Per-test database. The TSqlComando queries and the m_db.Execute calls in the tests both run
    // against it.
    TKxTestDatabase m_db;
};

// Text that would change a pasted statement: none of it may reach the SQL.
const QString kHostil = QStringLiteral("1' OR '1'='1");

// For each statement the text must not contain kHostil, and the first column of its rows must
// match. The "reference longer than the column" case expects no rows rather than an error. A blank
// municipality reads key 1. An inactive contact asked for by key gives nothing.
TEST_F(CliForDAOTest, StatementsBindEveryValueAndRun)
{
    struct Case {
        const char* what;
        std::function<TSqlComando()> build;
        // Kept in the same sorted form as the rows, so each case can list rows in any order.
        QStringList firstColumn;  // rows the statement gives, first column
    };
    // In the import check, party 1 appears once for each of its three addresses, while party 2
    // appears once with no address. Party 3's delivery default is RUA ENT2 because only address 13
    // is both delivery and default.
    const Case cases[] = {
        {"party by key", [] { return TCliForDAO::SqlCliFor(3); }, {"3"}},
        {"name by key", [] { return TClienteDAO::SqlNomeCliFor(2); }, {"BETO"}},
        {"client by reference", [] { return TClienteDAO::SqlClientePorReferencia(QStringLiteral("REF-1")); }, {"1"}},
        {"hostile reference", [] { return TClienteDAO::SqlClientePorReferencia(kHostil); }, {}},
        {"reference longer than the column", [] { return TClienteDAO::SqlClientePorReferencia(kHostil.repeated(40)); },
         {}},
        {"sellers of a user", [] { return TClienteDAO::SqlVendedoresCooperador(7); }, {"5"}},
        {"billing default address", [] { return TCliForDAO::SqlEndFaturamentoPadrao(1); }, {"RUA FAT"}},
        {"billing addresses", [] { return TCliForDAO::SqlEndFaturamento(1); }, {"RUA FAT"}},
        {"delivery default address", [] { return TCliForDAO::SqlEndEntregaPadrao(1); }, {"RUA ENT2"}},
        {"delivery addresses", [] { return TCliForDAO::SqlEndEntrega(1); }, {"RUA ENT", "RUA ENT2"}},
        {"collection default address", [] { return TCliForDAO::SqlEndCobrancaPadrao(1); }, {"RUA FAT"}},
        {"collection addresses", [] { return TCliForDAO::SqlEndCobranca(3); }, {}},
        {"municipality by key", [] { return TCliForDAO::SqlMunicipio(QStringLiteral(" 1 ")); }, {"São Paulo"}},
        {"blank municipality reads 1", [] { return TCliForDAO::SqlMunicipio(QString()); }, {"São Paulo"}},
        {"active contacts", [] { return TCliForDAO::SqlContatos(1, false, 0); }, {"PADRAO", "SEM MARCA"}},
        {"default contacts", [] { return TCliForDAO::SqlContatos(1, true, 0); }, {"PADRAO"}},
        {"one contact", [] { return TCliForDAO::SqlContatos(1, false, 103); }, {"SEM MARCA"}},
        {"inactive contact asked by key", [] { return TCliForDAO::SqlContatos(1, false, 102); }, {}},
        {"relations of a centre", [] { return TCliForDAO::SqlRelacionados(1); }, {"1", "2"}},
        {"clients for the interchange", [] { return TCliForDAO::SqlCliForExportacao(QStringLiteral("C")); }, {"1"}},
        {"suppliers for the interchange", [] { return TCliForDAO::SqlCliForExportacao(QStringLiteral("F")); }, {"3"}},
        {"import check, one row per address", [] { return TClienteDAO::SqlConferenciaImportacao(); },
         {"1", "1", "1", "2", "3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TSqlComando comando = c.build();
        // If the value were pasted rather than bound, its text would show up in Sql. The
        // statements' values must reach the database only through Params.
        EXPECT_FALSE(comando.Sql.contains(kHostil));
        QStringList rows = Column(comando);
        // Both lists are sorted, so the check does not depend on the order the database returns
        // rows in.
        rows.sort();
        QStringList expected = c.firstColumn;
        expected.sort();
        EXPECT_EQ(rows, expected);
    }

    // A natural person's kind reads "1", a legal person's "0"; a carrier never goes.
    EXPECT_EQ(Column(TCliForDAO::SqlCliForExportacao(QStringLiteral("C")), 5), QStringList{QStringLiteral("1")});
    EXPECT_EQ(Column(TCliForDAO::SqlCliForExportacao(QStringLiteral("F")), 5), QStringList{QStringLiteral("0")});
    // With TRANSPORTADORA "1", party 1 no longer appears in the client export, even though it is
    // still a client.
    m_db.Execute({QStringLiteral("UPDATE ALLCLIFOR SET TRANSPORTADORA = '1' WHERE PK_CLIFOR = 1")});
    EXPECT_TRUE(Column(TCliForDAO::SqlCliForExportacao(QStringLiteral("C"))).isEmpty());
}

// Each case narrows the list of one role. Situation "T" or blank means every situation. With the
// dates on, party 1 (registered 2026-03-10) is kept and party 2 (2024) is not. Keys may be split
// by commas, semicolons and blanks, and of keys 2, 3 and 4 only 2 is a client.
TEST_F(CliForDAOTest, ListOfPartiesNarrowsByWhatIsGiven)
{
    struct Case {
        const char* what;
        int kind;
        const char* situation;
        bool dates;
        const char* keys;
        const char* filters;
        QStringList parties;
    } const cases[] = {
        {"all clients", TCliForDAO::tlClientes, "T", false, "  ", "", {"1", "2"}},
        {"blank situation is all", TCliForDAO::tlClientes, "", false, "", "", {"1", "2"}},
        {"active clients", TCliForDAO::tlClientes, "A", false, "", "", {"1"}},
        {"suppliers", TCliForDAO::tlFornecedores, "T", false, "", "", {"3"}},
        {"any other kind is suppliers", 9, "T", false, "", "", {"3"}},
        {"pre-clients", TCliForDAO::tlPreClientes, "T", false, "", "", {"4"}},
        {"registered in 2026", TCliForDAO::tlClientes, "T", true, "", "", {"1"}},
        {"keys with commas, semicolons and blanks", TCliForDAO::tlClientes, "T", false, " 2 ;3, 4 ", "", {"2"}},
        {"filter 1 is not filter 12", TCliForDAO::tlClientes, "T", false, "", "1", {"1"}},
        {"filter 12 in another column", TCliForDAO::tlClientes, "T", false, "", "12", {"1", "2"}},
        {"filter in the tenth column", TCliForDAO::tlFornecedores, "T", false, "", "1", {"3"}},
        {"filter and key together", TCliForDAO::tlClientes, "T", false, "2", "12", {"2"}},
        {"hostile situation finds nothing", TCliForDAO::tlClientes, "A' OR '1'='1", false, "", "", {}},
    };
    // Filter 1 matches party 1's FK_FILTRO1 and party 3's FK_FILTRO10 but not the 12 held
    // elsewhere. Filter 12 matches party 1's FK_FILTRO2 and party 2's FK_FILTRO3, so each filter
    // number is compared against all the filter columns.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TSqlComando comando =
            TCliForDAO::SqlListaCliFor(c.kind, QString::fromUtf8(c.situation), c.dates, QDate(2026, 1, 1),
                                       QDate(2026, 12, 31), QString::fromUtf8(c.keys), QString::fromUtf8(c.filters));
        QStringList rows = Column(comando);
        rows.sort();
        EXPECT_EQ(rows, c.parties);
    }

    // With nothing given, only the role condition stands.
    EXPECT_EQ(TCliForDAO::SqlListaCliFor(1, QStringLiteral("T"), false, {}, {}, QStringLiteral("   "), QString()).Sql,
              QStringLiteral("SELECT PK_CLIFOR, NOME, NOMERESUMIDO, DATACADASTRO, EMAIL, TIPOPESSOA, ctaCtb_for_des, "
                             "ctaCtb_cli_rec FROM allCliFor WHERE cliente = '1'"));

    // A list of more keys than one IN list takes still finds them.
    QStringList many;
    // 2500 keys with no party behind them, plus key 2, so party 2 is the only row expected.
    for (int i = 1000; i < 3500; ++i)
        many << QString::number(i);
    many << QStringLiteral("2");
    EXPECT_EQ(Column(TCliForDAO::SqlListaCliFor(1, QStringLiteral("T"), false, {}, {}, many.join(QLatin1Char(',')),
                                                QString())),
              QStringList{QStringLiteral("2")});
}

// Each text is tried once as the key list and once as the filter list. Both must throw EKxError
// with a message starting with "-", and reaching ADD_FAILURE means the text was accepted.
TEST_F(CliForDAOTest, KeyListsRefuseAnythingButKeys)
{
    const char* const hostile[] = {
        "1) OR (1=1", "1,2 UNION SELECT PK_CLIFOR FROM ALLCLIFOR", "1;DROP TABLE ALLCLIFOR", "'1'", "1.5", "0x10",
        "99999999999999999999", "1,a",
    };
    for (const char* keys : hostile) {
        SCOPED_TRACE(keys);
        for (bool asFilter : {false, true}) {
            try {
                TCliForDAO::SqlListaCliFor(1, QStringLiteral("T"), false, {}, {},
                                           asFilter ? QString() : QString::fromUtf8(keys),
                                           asFilter ? QString::fromUtf8(keys) : QString());
                ADD_FAILURE() << "accepted";
            } catch (const EKxError& e) {
                EXPECT_TRUE(e.Message().startsWith(QLatin1Char('-'))) << e.Message().toStdString();
            }
        }
    }
    // SqlMunicipio takes exactly one number, so a condition and a two-key list are both refused.
    EXPECT_THROW(TCliForDAO::SqlMunicipio(QStringLiteral("1 OR 1=1")), EKxError);
    EXPECT_THROW(TCliForDAO::SqlMunicipio(QStringLiteral("1,2")), EKxError);
    // Signs are accepted, so "-1, +7" gives -1 and 7. The second argument labels the list.
    EXPECT_EQ(TCliForDAO::ListaDeChaves(QStringLiteral("-1, +7"), QStringLiteral("Lista")), (QList<qint64>{-1, 7}));
}

// Party 0 means every party, with no WHERE at all. The first-delivery variant chooses one address
// per party through a subquery: address 12 for party 1 (not its default delivery, 13) and 31 for
// party 3.
TEST_F(CliForDAOTest, AddressesOfAPartyOrOfAll)
{
    struct Case {
        qint64 party;
        bool firstDelivery;
        const char* condition;
        QStringList addresses;
    } const cases[] = {
        {1, false, " WHERE aecf.Fk_CliFor = :PK_CLIFOR", {"11", "12", "13"}},
        {0, false, nullptr, {"11", "12", "13", "31"}},
        {1, true, " WHERE aecf.Fk_CliFor = :PK_CLIFOR AND aecf.pk_endclifor = (", {"12"}},
        {0, true, " WHERE aecf.pk_endclifor = (", {"12", "31"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.party);
        SCOPED_TRACE(c.firstDelivery);
        const TSqlComando comando = TCliForDAO::SqlEnderecos(c.party, c.firstDelivery);
        // A null condition means the whole statement must lack WHERE, which is stronger than a
        // missing party clause.
        if (c.condition)
            EXPECT_TRUE(comando.Sql.contains(QLatin1String(c.condition))) << comando.Sql.toStdString();
        else
            EXPECT_FALSE(comando.Sql.contains(QLatin1String("WHERE")));
        std::unique_ptr<TKxDataSet> query = comando.CriaQuery();
        query->Open();
        QStringList keys;
        for (query->First(); !query->Eof(); query->Next()) {
            keys << query->FieldByName(QStringLiteral("PK_ENDCLIFOR"))->AsString();
            // Every seeded address points at municipality 1, so each row's joined MUNICIPIO must
            // read its name.
            EXPECT_EQ(query->FieldByName(QStringLiteral("MUNICIPIO"))->AsString(), QStringLiteral("São Paulo"));
        }
        keys.sort();
        EXPECT_EQ(keys, c.addresses);
    }
}

TEST_F(CliForDAOTest, LookUpsAnswerOneValue)
{
    // Note 900 points at delivery address 13, whose state is MG. A note with no row gives an empty
    // string.
    EXPECT_EQ(TCliForDAO::GetUFEntregaNota(900), QStringLiteral("MG"));
    EXPECT_EQ(TCliForDAO::GetUFEntregaNota(901), QString());
    // Only contact 101 belongs to department 4, and department 5 has no contact, which gives an
    // empty string.
    EXPECT_EQ(TCliForDAO::GetEmailContatoDepto(1, 4), QStringLiteral("p@x.com"));
    EXPECT_EQ(TCliForDAO::GetCelularContatoDepto(1, 4), QStringLiteral("11999990000"));
    EXPECT_EQ(TCliForDAO::GetEmailContatoDepto(1, 5), QString());
    EXPECT_EQ(TCliForDAO::GetCliForPorCPF(QStringLiteral("52998224725")), 1);
    // Quoted text, overlong text and an empty document all give 0 rather than an error or a match.
    EXPECT_EQ(TCliForDAO::GetCliForPorCPF(kHostil), 0);
    EXPECT_EQ(TCliForDAO::GetCliForPorCPF(kHostil.repeated(40)), 0);
    EXPECT_EQ(TCliForDAO::GetCliForPorCPF(QString()), 0);

    // GetLicencasQuimicas appends to the text it receives. Each licence adds one line with its
    // number, body and validity as dd/MM/yyyy, ending in CR LF.
    QString texto = QStringLiteral("Licenças:\r\n");
    TCliForDAO::GetLicencasQuimicas(1, texto);
    EXPECT_EQ(texto, QStringLiteral("Licenças:\r\n"
                                    "Lic. Num: 123, Orgão: POLÍCIA FEDERAL, Validade: 31/03/2027\r\n"
                                    "Lic. Num: 456, Orgão: EXÉRCITO, Validade: 05/01/2026\r\n"));
    // Party 2 has no licences, so the text stays as it was, here empty.
    QString nada;
    TCliForDAO::GetLicencasQuimicas(2, nada);
    EXPECT_TRUE(nada.isEmpty());
}

TEST_F(CliForDAOTest, RelationsAndPortfolioByDate)
{
    // Party 2 is related to 1 only during 2026; 3 always.
    struct Case {
        qint64 party;
        QDate date;
        QStringList centres;
    } const cases[] = {
        {2, QDate(), {"ANA"}},
        {2, QDate(2026, 6, 1), {"ANA"}},
        {2, QDate(2027, 1, 1), {}},
        {2, QDate(2025, 12, 31), {}},
        {3, QDate(2030, 1, 1), {"ANA"}},
    };
    // The relation to ANA counts from 2026-06-01 but not from 2027-01-01 or 2025-12-31, so the
    // range excludes dates outside its start and end. A null date still lists it, and relation 2,
    // which has no limits, counts on any date.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.toString().toStdString());
        const TSqlComando comando = TCliForDAO::SqlRelacionadosDe(c.party, c.date);
        std::unique_ptr<TKxDataSet> query = comando.CriaQuery();
        query->Open();
        QStringList names;
        for (query->First(); !query->Eof(); query->Next())
            names << query->FieldByName(QStringLiteral("NOME"))->AsString();
        EXPECT_EQ(names, c.centres);
    }

    // User 7's seller (5) has client 1 until 30/06/2026 and pre-client 4 always.
    struct Portfolio {
        qint64 user;
        QDate date;
        QStringList clients;
    } const portfolios[] = {
        {7, QDate(2026, 3, 1), {"1", "4"}},
        {7, QDate(2026, 7, 1), {"4"}},
        {7, QDate(2025, 12, 31), {"4"}},
        {8, QDate(2026, 3, 1), {"2"}},
        {9, QDate(2026, 3, 1), {}},
        {7, QDate(), {"4"}},  // the server's date, after the first assignment ended
    };
    // The user is mapped to sellers through FK_COOPERADORVENDEDOR, then to clients whose
    // assignment covers the date. Party 1 drops out before 2026-01-01 and after 2026-06-30, while
    // party 4's open assignment always counts. User 9 has no seller and gets nothing.
    for (const Portfolio& p : portfolios) {
        SCOPED_TRACE(p.date.toString().toStdString());
        const TSqlComando comando = TClienteDAO::SqlClientesVendedor(p.user, p.date);
        // Only a null date makes the statement use the server's KX_CURRENT_DATE(). A valid date is
        // given to the statement instead.
        EXPECT_EQ(comando.Sql.contains(QLatin1String("KX_CURRENT_DATE()")), !p.date.isValid());
        QStringList rows = Column(comando);
        rows.sort();
        EXPECT_EQ(rows, p.clients);
    }
}

// Limits of party 1: 300 on its own row, 5000 in company 1 (the head office),
// 1000 in company 2 (a branch of 1); company 3 has no limit row.
class CreditDataTest : public CliForDAOTest {
protected:
    // The base seed runs first, because the limit rows need party 1. Company 2 has company 1 as
    // head office, while company 3 is its own head office.
    void SetUp() override
    {
        CliForDAOTest::SetUp();
        m_db.Execute({
            QStringLiteral("INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa, Fk_Municipio, Fk_Preferencia, fk_uf, "
                           "fk_matriz) VALUES (2, 'Filial', 1, 1, 'SP', 1)"),
            QStringLiteral("INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa, Fk_Municipio, Fk_Preferencia, fk_uf, "
                           "fk_matriz) VALUES (3, 'Outra', 1, 1, 'SP', 3)"),
            QStringLiteral("INSERT INTO ALLCLIFORLIMITECREDITO (PK_CLIFORLIMITECREDITO, PK_CLIFOR, PK_EMPRESAS, "
                           "LIMITECREDITO) VALUES (1, 1, 1, 5000)"),
            QStringLiteral("INSERT INTO ALLCLIFORLIMITECREDITO (PK_CLIFORLIMITECREDITO, PK_CLIFOR, PK_EMPRESAS, "
                           "LIMITECREDITO) VALUES (2, 1, 2, 1000)"),
        });
    }

    // Limit the session's statement gives, or "-" when no row comes back.
    QString Limit(int company, bool perCompany, const char* byHeadOffice)
    {
        // Sets both switches for the whole test database: UtilizarLimiteCreditoEmpresa turns on
        // per-company limits, and LIMITECREDITOPORMATRIZ makes a branch use its head office's
        // limit.
        m_db.Execute({QStringLiteral("UPDATE FATPREFERENCIA SET UtilizarLimiteCreditoEmpresa = '%1'")
                          .arg(perCompany ? QLatin1Char('1') : QLatin1Char('0')),
                      QStringLiteral("UPDATE CONFIGGERAL SET LIMITECREDITOPORMATRIZ = '%1'")
                          .arg(QLatin1String(byHeadOffice))});
        // The facade's statement takes its company and settings from the runtime session, so the
        // company is set there first.
        RunTimeSession()->SetCompany(company);
        // The session keeps its preferences while their key stays: read them again.
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        std::unique_ptr<TKxDataSet> query = TClienteFacade::SqlDadosCredito(1).CriaQuery();
        query->Open();
        // "-" separates "no row" from a limit of 0 in the cases below.
        if (query->IsEmpty())
            return QStringLiteral("-");
        // The payment term, its description and the registration date come from the party's row in
        // every case that returns a row.
        EXPECT_EQ(query->FieldByName(QStringLiteral("FK_CONDPAGTO"))->AsInteger(), 30);
        EXPECT_EQ(query->FieldByName(QStringLiteral("DESCRICAO"))->AsString(), QStringLiteral("30 DIAS"));
        EXPECT_EQ(query->FieldByName(QStringLiteral("DATACADASTRO"))->AsDateTime().date(), QDate(2026, 3, 10));
        return QString::number(query->FieldByName(QStringLiteral("LIMITECREDITO"))->AsInteger());
    }
};

// With per-company limits off, party 1's own 300 is used whatever the company. A branch with
// head-office limits on reads company 1's 5000. Company 3 is its own head office and has no row,
// so nothing comes back.
TEST_F(CreditDataTest, CreditDataPerCompanyAndByHeadOffice)
{
    struct Case {
        const char* what;
        int company;
        bool perCompany;
        const char* byHeadOffice;
        const char* limit;
    } const cases[] = {
        {"limit on the party's row", 2, false, "1", "300"},
        {"each company its own", 2, true, "0", "1000"},
        {"head office's limit for a branch", 2, true, "1", "5000"},
        {"head office without a head office of its own", 1, true, "1", "5000"},
        {"head office of itself", 3, true, "1", "-"},
        {"company without a limit row", 3, true, "0", "-"},
        {"head office's own limit, per company", 1, true, "0", "5000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Limit(c.company, c.perCompany, c.byHeadOffice), QLatin1String(c.limit));
    }

    // The company's key is bound, never pasted.
    TEmpresa empresa;
    ASSERT_TRUE(empresa.LoadByPk(2));
    m_db.Execute({QStringLiteral("UPDATE FATPREFERENCIA SET UtilizarLimiteCreditoEmpresa = '1'")});
    // Built directly with a loaded company 2 and head-office limits "0". The company key must
    // appear as the PK_EMPRESAS parameter, with 2 in Params.
    const TSqlComando comando = TClienteDAO::SqlDadosCredito(1, &empresa, QStringLiteral("0"));
    EXPECT_TRUE(comando.Sql.contains(QLatin1String("LM.PK_EMPRESAS = :PK_EMPRESAS")));
    EXPECT_EQ(comando.Params.value(QStringLiteral("PK_EMPRESAS")).toInt(), 2);
}

} // namespace
