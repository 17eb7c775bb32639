// A new installation registers a legal-person client and a product with the
// registers its database is created with: the company activities of the
// client's look-up, the municipalities, the units of measure and the default
// product group.
#include "cliforcadastro.h"
#include "dmcli.h"
#include "manprodutoregras.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxschema.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Every test gets its own test database holding the rows a new installation is created with.
class BaseRegistrosTest : public ::testing::Test {
protected:
    // Selects company 1 for the runtime session before each test.
    void SetUp() override { RunTimeSession()->SetCompany(1); }

    // Runs a parameterless SELECT and flattens the result to text. Each value is trimmed, fields
    // are joined by '|' and rows by ';', so one row of PK_GRUPOPROD and DESCRICAO reads "1|Geral".
    // No rows gives an empty string. The trimming hides trailing blanks, which is why the blanks
    // case measures them in SQL with OCTET_LENGTH.
    QString Texto(const QString& sql)
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), sql, {})) {
            QStringList campos;
            for (const QVariant& valor : linha)
                campos << kxsql::Text(valor).trimmed();
            linhas << campos.join(QLatin1Char('|'));
        }
        return linhas.join(QLatin1Char(';'));
    }

    TKxTestDatabase m_db;
};

// Each case pairs one query with the exact text Texto must produce from it.
TEST_F(BaseRegistrosTest, TheLookUpsOfANewDatabaseOfferTheBaseRows)
{
    const struct {
        const char* what;
        const char* sql;
        const char* esperado;
    } casos[] = {
        {"company activities", "SELECT COUNT(*) FROM ALLATIVIDADEEMPRESA", "13"},
        {"an activity of trade", "SELECT PK_ATIVIDADEEMPRESA FROM ALLATIVIDADEEMPRESA WHERE DESCRICAO = 'Comércio Varejista'",
         "3"},
        {"the common units",
         "SELECT LIST(PK_UNIDADEFISICA, ',') FROM (SELECT PK_UNIDADEFISICA FROM FATUNIDADEFISICA "
         "WHERE PK_UNIDADEFISICA IN ('UN', 'PC', 'KG', 'CX', 'M', 'L') ORDER BY 1)",
         "CX,KG,L,M,PC,UN"},
        {"each unit counts as itself", "SELECT COUNT(*) FROM FATUNIDADEFISICA WHERE FATOR <> 1", "0"},
        {"codes and descriptions without trailing blanks",
         "SELECT (SELECT COUNT(*) FROM FATUNIDADEFISICA WHERE OCTET_LENGTH(PK_UNIDADEFISICA) <> OCTET_LENGTH(TRIM(PK_UNIDADEFISICA)) "
         "OR OCTET_LENGTH(DESCRICAO) <> OCTET_LENGTH(TRIM(DESCRICAO))) + (SELECT COUNT(*) FROM ALLATIVIDADEEMPRESA "
         "WHERE OCTET_LENGTH(DESCRICAO) <> OCTET_LENGTH(TRIM(DESCRICAO))) FROM RDB$DATABASE",
         "0"},
        {"the default product group", "SELECT PK_GRUPOPROD, DESCRICAO FROM FATGRUPOPROD", "1|Geral"},
        {"the real as index", "SELECT PK_INDICE, DESCRICAO FROM ALLINDICE", "R$|Real"},
        {"the real is worth 1", "SELECT VALOR FROM ALLVLRINDICE WHERE FK_INDICE = 'R$'", "1.0000"},
        {"the default price table, in reais",
         "SELECT PK_TABPRECO, DESCRICAO, FK_ALLINDICE, ATIVO FROM FATTABPRECO", "1|Tabela Padrão|R$|1"},
        {"the company's preferences name it", "SELECT FK_TABPRECO FROM FATPREFERENCIA WHERE PK_PREFERENCIA = 1", "1"},
        {"the finance preferences default to the real", "SELECT FK_INDICE FROM FINPREFERENCIA WHERE PK_PREFERENCIA = 1",
         "R$"},
        {"purchase orders start in reais", "SELECT FK_INDICE FROM FATPREFERENCIA WHERE PK_PREFERENCIA = 1", "R$"},
    };
    // SCOPED_TRACE names the failing case, since all of them share one assertion.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.what);
        EXPECT_EQ(Texto(QString::fromUtf8(caso.sql)), QString::fromUtf8(caso.esperado));
    }
}

// New keys taken by the registers' screens follow the shipped rows.
TEST_F(BaseRegistrosTest, TheGeneratorsStandPastTheShippedKeys)
{
    // GEN_ID with a step of 0 reads each generator without advancing it. The expected values equal
    // the highest shipped keys (13 activities, one group, one price table, one index value), so
    // the next key taken is free.
    EXPECT_EQ(Texto(QStringLiteral("SELECT GEN_ID(ALLATIVIDADEEMPRESA, 0), GEN_ID(FATGRUPOPROD, 0), "
                                   "GEN_ID(FATTABPRECO, 0), GEN_ID(ALLVLRINDICE, 0) FROM RDB$DATABASE")),
              QStringLiteral("13|1|1|1"));
}

// Refused before: "O campo Atividade da Empresa não pode estar em branco!"
// with nothing to choose in the look-up.
TEST_F(BaseRegistrosTest, ALegalPersonClientSavesWithAnActivityOfTheLookUp)
{
    // The activity is found by description and the municipality by its IBGE code rather than by
    // key; the ASSERTs stop the test if a base row is missing.
    const QString atividade = Texto(QStringLiteral(
        "SELECT PK_ATIVIDADEEMPRESA FROM ALLATIVIDADEEMPRESA WHERE DESCRICAO = 'Comércio Varejista'"));
    const QString municipio = Texto(QStringLiteral("SELECT PK_MUNICIPIO FROM ALLMUNICIPIO WHERE CODIBGE = '3304557'"));
    ASSERT_FALSE(atividade.isEmpty());
    ASSERT_FALSE(municipio.isEmpty());

    TDmCli dm;
    // Key -1 opens the client master with no rows, ready for an Append.
    dm.qCliFor->SetParamByName(QStringLiteral("PK_CLIFOR"), -1);
    dm.qCliFor->Open();
    // The detail datasets must be open before the address is appended and before ApplyChanges.
    for (TKxDataSet* detail : {dm.qEndCliFor, dm.qContatoCliFor, dm.qFatPrecoCliente, dm.qFatVendedorPorCliente,
                               dm.QryMsgPadrao})
        detail->Open();
    dm.qCliFor->Append();
    // The key is read right after Append, once the new row carries it; it links the validation and
    // the default configuration to this client.
    const int chave = dm.qCliFor->FieldByName(QStringLiteral("PK_CLIFOR"))->AsInteger();
    const auto campo = [&dm](TKxDataSet* dataSet, const char* nome, const QVariant& valor) {
        dataSet->FieldByName(QString::fromLatin1(nome))->SetValue(valor);
    };
    campo(dm.qCliFor, "NOME", QStringLiteral("COMERCIAL CARIOCA LTDA"));
    campo(dm.qCliFor, "NOMERESUMIDO", QStringLiteral("CARIOCA"));
    campo(dm.qCliFor, "TIPOPESSOA", QStringLiteral("J"));
    campo(dm.qCliFor, "CPF", QStringLiteral("11222333000181"));
    campo(dm.qCliFor, "CLIENTE", QStringLiteral("1"));
    campo(dm.qCliFor, "SITUACAO", QStringLiteral("A"));
    campo(dm.qCliFor, "DATACADASTRO", QDateTime(QDate(2026, 12, 16), QTime()));
    campo(dm.qCliFor, "FK_ATIVIDADEEMPRESA", atividade.toInt());
    dm.qCliFor->Post();
    dm.qEndCliFor->Append();
    campo(dm.qEndCliFor, "ENDERECO", QStringLiteral("AVENIDA RIO BRANCO"));
    campo(dm.qEndCliFor, "NUMERO", QStringLiteral("1"));
    campo(dm.qEndCliFor, "FK_MUNICIPIO", municipio.toInt());
    campo(dm.qEndCliFor, "FK_UF", QStringLiteral("RJ"));
    campo(dm.qEndCliFor, "IE", QStringLiteral("81.265.398"));
    // Marks the address for every role, so ChecaEnderecosPadrao has no missing default address to
    // report.
    for (const char* papel : {"ENDDEFAULT", "COMERCIAL", "ENTREGA", "FATURAMENTO", "COBRANCA"})
        campo(dm.qEndCliFor, papel, QStringLiteral("1"));
    dm.qEndCliFor->Post();

    // The register's checks, as the screen runs them before the save.
    TDadosCliFor dados;
    dados.Codigo = QString::number(chave);
    dados.Nome = QStringLiteral("COMERCIAL CARIOCA LTDA");
    dados.NomeFantasia = QStringLiteral("CARIOCA");
    dados.TipoPessoa = QStringLiteral("J");
    dados.Documento = QStringLiteral("11222333000181");
    dados.DataCadastro = QStringLiteral("16/12/2026");
    dados.Situacao = QStringLiteral("A");
    dados.Cliente = true;
    dados.Inserindo = true;
    // The first validation leaves the activity empty and must fail on the Atividade field, proving
    // the check is live; the second adds the looked-up key and must pass.
    EXPECT_EQ(TCliForCadastro::ValidaDados(dados, TCampoCliFor::Nenhum, false, m_db.Connection()).Campo,
              TCampoCliFor::Atividade);
    dados.Atividade = atividade;
    const TFalhaCliFor falha = TCliForCadastro::ValidaDados(dados, TCampoCliFor::Nenhum, false, m_db.Connection());
    EXPECT_FALSE(falha.Falhou()) << falha.Mensagem.toStdString();
    EXPECT_TRUE(TCliForCadastro::ChecaEnderecosPadrao(dm.qEndCliFor).isEmpty());

    {
        // The client's changes and its default configuration are written in one transaction and
        // committed together.
        TKxTransacao transacao(GetDefaultConnection());
        dm.qCliFor->ApplyChanges();
        TCliForCadastro::GravaConfiguracaoPadrao(m_db.Connection(), chave, QStringLiteral("J"), QStringLiteral("81.265.398"));
        transacao.Commit();
    }
    // Joins the saved client to its activity and to its address's municipality. This proves that
    // both keys from the shipped look-ups were stored and resolve to the expected rows.
    EXPECT_EQ(Texto(QStringLiteral("SELECT C.NOME, A.DESCRICAO, M.MUNICIPIO, M.CODIBGE FROM ALLCLIFOR C "
                                   "JOIN ALLATIVIDADEEMPRESA A ON A.PK_ATIVIDADEEMPRESA = C.FK_ATIVIDADEEMPRESA "
                                   "JOIN ALLENDCLIFOR E ON E.FK_CLIFOR = C.PK_CLIFOR "
                                   "JOIN ALLMUNICIPIO M ON M.PK_MUNICIPIO = E.FK_MUNICIPIO WHERE C.PK_CLIFOR = %1")
                        .arg(chave)),
              QStringLiteral("COMERCIAL CARIOCA LTDA|Comércio Varejista|Rio de Janeiro|3304557"));
}

// Refused before: no unit and no product group to choose.
TEST_F(BaseRegistrosTest, AProductSavesWithTheShippedUnitsAndGroup)
{
    // The fiscal classification is the company's own, typed in its register.
    m_db.Execute({QStringLiteral("INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CODIGOREDUZIDO, CLASSIFICACAO, DESCRICAO, "
                                 "DESMEMBRAMENTO) VALUES (10, '10', '73181500', 'PARAFUSOS', 0)")});
    // The group is looked up by its shipped description 'Geral' rather than by key.
    const QString grupo = Texto(QStringLiteral("SELECT PK_GRUPOPROD FROM FATGRUPOPROD WHERE DESCRICAO = 'Geral'"));
    ASSERT_FALSE(grupo.isEmpty());

    // Key " " matches no product, so the query opens empty and Insert starts a fresh row with the
    // table's columns.
    std::unique_ptr<TKxDataSet> produto(
        TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM FATPRODUTO WHERE PK_PRODUTO = :P")));
    produto->SetParamByName(QStringLiteral("P"), QStringLiteral(" "));
    produto->Open();
    produto->Insert();
    const auto campo = [&produto](const char* nome, const QString& valor) {
        produto->FieldByName(QString::fromLatin1(nome))->SetAsString(valor);
    };
    campo("PK_PRODUTO", QStringLiteral("1001"));
    campo("DESCRICAORED", QStringLiteral("PARAFUSO"));
    campo("PRODUTOSERVICO", QStringLiteral("P"));
    campo("FK_CLASFISCAL", QStringLiteral("10"));
    campo("FK_UNIDADEESTOQUE", QStringLiteral("UN"));
    campo("FK_UNIDADECOMPRA", QStringLiteral("CX"));
    campo("GRUPOINVENTARIO", QStringLiteral("0"));
    campo("FK_GRUPOPROD", grupo);
    campo("FORMABAIXA", QStringLiteral("1"));
    campo("CST1DIGITO", QStringLiteral("0"));
    const auto falha = TManProdutoRegras::ValidaProduto(m_db.Connection(), produto.get(), true, QString(), 1);
    // On failure the streamed text is the rule's message.
    EXPECT_FALSE(falha.has_value()) << (falha ? falha->Texto.toStdString() : std::string());
    produto->Post();
    {
        TKxTransacao transacao(GetDefaultConnection());
        produto->ApplyChanges();
        transacao.Commit();
    }
    // Only the stock and purchase units were set, yet the sale unit must also resolve to
    // 'Unidade'. All three units and the group must join to shipped rows.
    EXPECT_EQ(Texto(QStringLiteral("SELECT P.DESCRICAO, E.DESCRICAO, C.DESCRICAO, V.DESCRICAO, G.DESCRICAO FROM FATPRODUTO P "
                                   "JOIN FATUNIDADEFISICA E ON E.PK_UNIDADEFISICA = P.FK_UNIDADEESTOQUE "
                                   "JOIN FATUNIDADEFISICA C ON C.PK_UNIDADEFISICA = P.FK_UNIDADECOMPRA "
                                   "JOIN FATUNIDADEFISICA V ON V.PK_UNIDADEFISICA = P.FK_UNIDADEVENDA "
                                   "JOIN FATGRUPOPROD G ON G.PK_GRUPOPROD = P.FK_GRUPOPROD WHERE P.PK_PRODUTO = '1001'")),
              QStringLiteral("PARAFUSO|Unidade|Caixa|Unidade|Geral"));
}

// A database in use receives the rows it lacks and keeps its own.
TEST_F(BaseRegistrosTest, ADatabaseInUseKeepsItsRowsAndGetsWhatItLacks)
{
    // Makes the database look used: KG and 'Exportador' are removed, and UN and 'Indústria' are
    // edited, the latter to capitals. A second price table becomes the preferred one, and the
    // finance index is cleared.
    m_db.Execute({
        "DELETE FROM FATUNIDADEFISICA WHERE PK_UNIDADEFISICA = 'KG'",
        "UPDATE FATUNIDADEFISICA SET DESCRICAO = 'UNIDADE DA CASA' WHERE PK_UNIDADEFISICA = 'UN'",
        "DELETE FROM ALLATIVIDADEEMPRESA WHERE DESCRICAO = 'Exportador'",
        "UPDATE ALLATIVIDADEEMPRESA SET DESCRICAO = 'INDÚSTRIA' WHERE DESCRICAO = 'Indústria'",
        "INSERT INTO FATTABPRECO (PK_TABPRECO, DESCRICAO) VALUES (2, 'ATACADO')",
        "UPDATE FATPREFERENCIA SET FK_TABPRECO = 2",
        "UPDATE FINPREFERENCIA SET FK_INDICE = NULL",
    });
    // Re-applies the two shipped scripts to this database, each under its name with a "9_" prefix.
    for (const TKxSchema::TScript& script : TKxSchema::Scripts()) {
        if (script.Name == QLatin1String("1470_base_registers.sql") || script.Name == QLatin1String("3480_default_index.sql"))
            TKxSchema::ApplyScripts(m_db.Connection()->Database(), {{QStringLiteral("9_") + script.Name, script.Text}});
    }
    const struct {
        const char* what;
        const char* sql;
        const char* esperado;
    } casos[] = {
        {"a missing unit comes back", "SELECT DESCRICAO FROM FATUNIDADEFISICA WHERE PK_UNIDADEFISICA = 'KG'", "Quilograma"},
        {"the user's unit keeps its description", "SELECT DESCRICAO FROM FATUNIDADEFISICA WHERE PK_UNIDADEFISICA = 'UN'",
         "UNIDADE DA CASA"},
        {"a missing activity comes back under a new key",
         "SELECT PK_ATIVIDADEEMPRESA FROM ALLATIVIDADEEMPRESA WHERE DESCRICAO = 'Exportador'", "14"},
        {"an activity in capitals is not doubled", "SELECT COUNT(*) FROM ALLATIVIDADEEMPRESA WHERE UPPER(DESCRICAO) = 'INDÚSTRIA'",
         "1"},
        {"the generator follows", "SELECT GEN_ID(ALLATIVIDADEEMPRESA, 0) FROM RDB$DATABASE", "14"},
        {"price tables are not added to", "SELECT COUNT(*) FROM FATTABPRECO", "2"},
        {"the chosen price table stays", "SELECT FK_TABPRECO FROM FATPREFERENCIA", "2"},
        {"the index value is not doubled", "SELECT COUNT(*) FROM ALLVLRINDICE WHERE FK_INDICE = 'R$'", "1"},
        {"an empty default index becomes the real", "SELECT FK_INDICE FROM FINPREFERENCIA", "R$"},
    };
    // As above, each case is traced by name under the shared assertion.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.what);
        EXPECT_EQ(Texto(QString::fromUtf8(caso.sql)), QString::fromUtf8(caso.esperado));
    }
}

} // namespace
