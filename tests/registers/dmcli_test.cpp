#include "dmcli.h"
#include "sqlcomando.h"

#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxschema.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

namespace {

int Count(const QString& sql)
{
    return TSqlComando{sql, {}}.PrimeiroValor().toInt();
}

class DmCliTest : public ::testing::Test {
protected:
    TKxTestDatabase m_db;
};

TEST_F(DmCliTest, ThePartySavesWithItsDetailSets)
{
    TDmCli dm;
    dm.qCliFor->SetParamByName(QStringLiteral("PK_CLIFOR"), -1);
    dm.qCliFor->Open();
    for (TKxDataSet* detail : {dm.qEndCliFor, dm.qContatoCliFor, dm.qFatPrecoCliente, dm.qFatVendedorPorCliente,
                               dm.QryMsgPadrao})
        detail->Open();

    dm.qCliFor->Append();
    const int key = dm.qCliFor->FieldByName(QStringLiteral("PK_CLIFOR"))->AsInteger();
    EXPECT_GT(key, 0);
    dm.qCliFor->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("CLIENTE NOVO"));
    dm.qCliFor->FieldByName(QStringLiteral("CLIENTE"))->SetAsString(QStringLiteral("1"));
    dm.qCliFor->FieldByName(QStringLiteral("VENDEDOR"))->SetAsString(QStringLiteral("1"));
    dm.qCliFor->Post();

    auto addRow = [](TKxDataSet* dataSet, const QString& column, const QVariant& value) {
        dataSet->Append();
        dataSet->FieldByName(column)->SetValue(value);
        dataSet->Post();
    };
    addRow(dm.qEndCliFor, QStringLiteral("ENDERECO"), QStringLiteral("RUA NOVA"));
    addRow(dm.qContatoCliFor, QStringLiteral("NOME"), QStringLiteral("MARIA"));
    addRow(dm.qFatPrecoCliente, QStringLiteral("FK_PRODUTO"), 10);
    addRow(dm.qFatVendedorPorCliente, QStringLiteral("FK_VENDEDOR"), key);
    addRow(dm.QryMsgPadrao, QStringLiteral("FK_MSGPADRAO"), 3);
    for (TKxDataSet* detail : {dm.qEndCliFor, dm.qContatoCliFor, dm.qFatPrecoCliente, dm.qFatVendedorPorCliente,
                               dm.QryMsgPadrao}) {
        SCOPED_TRACE(detail->Name.toStdString());
        EXPECT_EQ(detail->FieldByName(QStringLiteral("FK_CLIFOR"))->AsInteger(), key);
        EXPECT_GT(detail->Fields(0)->AsInteger(), 0);  // its own key, from its generator
    }

    TKxTransacao transaction(GetDefaultConnection());
    dm.qCliFor->ApplyChanges();
    transaction.Commit();

    for (const char* table : {"ALLENDCLIFOR", "ALLCONTATOCLIFOR", "FATPRECOCLIENTE", "FATVENDEDORCLIENTE",
                              "MSGPADRAOCLIFOR"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE FK_CLIFOR = %2").arg(QLatin1String(table)).arg(key)),
                  1);
    }

    // Opened for the party again, the details follow it.
    dm.qCliFor->Close();
    dm.qCliFor->SetParamByName(QStringLiteral("PK_CLIFOR"), key);
    dm.qCliFor->Open();
    dm.qCliFor->ReopenDetails();
    EXPECT_EQ(dm.qEndCliFor->RecordCount(), 1);
    EXPECT_EQ(dm.qEndCliFor->FieldByName(QStringLiteral("ENDERECO"))->AsString(), QStringLiteral("RUA NOVA"));
}

TEST_F(DmCliTest, AProductHasOnePriceRowPerParty)
{
    m_db.Execute({QStringLiteral("INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME) VALUES (1, 'ANA')"),
                  QStringLiteral("INSERT INTO FATPRECOCLIENTE (PK_PRECOCLIENTE, FK_CLIFOR, FK_PRODUTO, VALOR) "
                                 "VALUES (100, 1, 10, 5)")});
    TKxScriptedMessageSink sink;
    TDmCli dm;
    dm.qCliFor->SetParamByName(QStringLiteral("PK_CLIFOR"), 1);
    dm.qCliFor->Open();
    dm.qFatPrecoCliente->Open();
    ASSERT_EQ(dm.qFatPrecoCliente->RecordCount(), 1);

    dm.qFatPrecoCliente->Append();
    dm.qFatPrecoCliente->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsInteger(10);
    EXPECT_THROW(dm.qFatPrecoCliente->Post(), EKxAbort);
    EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("Produto já cadastrado.")});
    EXPECT_EQ(dm.qFatPrecoCliente->State(), dsInsert);

    // Another product posts; editing the first row without changing its product too.
    dm.qFatPrecoCliente->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsInteger(11);
    EXPECT_NO_THROW(dm.qFatPrecoCliente->Post());
    ASSERT_TRUE(dm.qFatPrecoCliente->Locate(QStringLiteral("FK_PRODUTO"), 10));
    dm.qFatPrecoCliente->Edit();
    dm.qFatPrecoCliente->FieldByName(QStringLiteral("VALOR"))->SetAsFloat(6);
    EXPECT_NO_THROW(dm.qFatPrecoCliente->Post());
    // Moving it onto the other product is refused.
    dm.qFatPrecoCliente->Edit();
    dm.qFatPrecoCliente->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsInteger(11);
    EXPECT_THROW(dm.qFatPrecoCliente->Post(), EKxAbort);
    EXPECT_EQ(sink.Count(), 2);
    dm.qFatPrecoCliente->Cancel();

    // A screen's own BeforePost handler runs and the check still holds.
    int screenHandler = 0;
    dm.qFatPrecoCliente->BeforePost = [&screenHandler](TKxClientDataSet*) { ++screenHandler; };
    dm.qFatPrecoCliente->Append();
    dm.qFatPrecoCliente->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(QStringLiteral("11"));
    EXPECT_THROW(dm.qFatPrecoCliente->Post(), EKxAbort);
    EXPECT_EQ(screenHandler, 1);
    EXPECT_EQ(sink.Count(), 3);
    dm.qFatPrecoCliente->Cancel();
}

TEST_F(DmCliTest, CarriersAndSellersSaveWithTheirDetailSets)
{
    TDmCli dm;
    struct Case {
        const char* what;
        TKxDataSet* master;
        TKxDataSet* addresses;
        TKxDataSet* contacts;
        const char* role;
    } const cases[] = {
        {"carrier", dm.qTransportadora, dm.qEndTransportadora, dm.qContatoTransportadora, "TRANSPORTADORA"},
        {"seller", dm.qVendedor, dm.qEndVendedor, dm.qContatoVendedor, "VENDEDOR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.master->SetParamByName(QStringLiteral("PK_CLIFOR"), -1);
        c.master->Open();
        c.addresses->Open();
        c.contacts->Open();
        c.master->Append();
        const int key = c.master->FieldByName(QStringLiteral("PK_CLIFOR"))->AsInteger();
        ASSERT_GT(key, 0);
        c.master->FieldByName(QStringLiteral("NOME"))->SetAsString(QString::fromLatin1(c.what));
        c.master->FieldByName(QStringLiteral("NOMERESUMIDO"))->SetAsString(QString::fromLatin1(c.what));
        c.master->FieldByName(QStringLiteral("TIPOPESSOA"))->SetAsString(QStringLiteral("J"));
        c.master->FieldByName(QStringLiteral("DATACADASTRO"))->SetAsDateTime(QDateTime(QDate(2026, 12, 1), QTime()));
        c.master->FieldByName(QString::fromLatin1(c.role))->SetAsString(QStringLiteral("1"));
        c.master->Post();
        c.addresses->Append();
        c.addresses->FieldByName(QStringLiteral("ENDERECO"))->SetAsString(QStringLiteral("RUA DO PÁTIO"));
        c.addresses->Post();
        c.contacts->Append();
        c.contacts->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("JOANA"));
        c.contacts->Post();

        TKxTransacao transaction(GetDefaultConnection());
        c.master->ApplyChanges();
        transaction.Commit();
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ALLCLIFOR WHERE PK_CLIFOR = %1 AND %2 = '1'")
                            .arg(key)
                            .arg(QLatin1String(c.role))),
                  1);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ALLENDCLIFOR WHERE FK_CLIFOR = %1").arg(key)), 1);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ALLCONTATOCLIFOR WHERE FK_CLIFOR = %1").arg(key)), 1);
    }
}

TEST_F(DmCliTest, ASellerAndItsContactsNeedTheirDeclaredColumns)
{
    TDmCli dm;
    // Only the sellers' sets declare them: the party's own set posts the same row.
    for (TKxDataSet* master : {dm.qCliFor, dm.qVendedor}) {
        SCOPED_TRACE(master->Name.toStdString());
        master->SetParamByName(QStringLiteral("PK_CLIFOR"), -1);
        master->Open();
        master->Append();
        master->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("SEM NOME RESUMIDO"));
        master->FieldByName(QStringLiteral("TIPOPESSOA"))->SetAsString(QStringLiteral("F"));
        master->FieldByName(QStringLiteral("DATACADASTRO"))->SetAsDateTime(QDateTime(QDate(2026, 12, 1), QTime()));
        if (master == dm.qCliFor) {
            EXPECT_NO_THROW(master->Post());
            continue;
        }
        try {
            master->Post();
            ADD_FAILURE() << "posted without its short name";
        } catch (const EKxError& e) {
            EXPECT_TRUE(e.Message().startsWith(QLatin1Char('-'))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QLatin1String("Nome Resumido"))) << e.Message().toStdString();
        }
        master->FieldByName(QStringLiteral("NOMERESUMIDO"))->SetAsString(QStringLiteral("VEND"));
        EXPECT_NO_THROW(master->Post());

        dm.qContatoVendedor->Open();
        dm.qContatoVendedor->Append();
        EXPECT_EQ(dm.qContatoVendedor->FieldByName(QStringLiteral("FK_CLIFOR"))->AsInteger(),
                  master->FieldByName(QStringLiteral("PK_CLIFOR"))->AsInteger());
        EXPECT_THROW(dm.qContatoVendedor->Post(), EKxError);
        dm.qContatoVendedor->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("JOANA"));
        EXPECT_NO_THROW(dm.qContatoVendedor->Post());
    }
}

TEST_F(DmCliTest, LookUpListsOpen)
{
    m_db.Execute({QStringLiteral("INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO, CLIENTE, FORNECEDOR) "
                                 "VALUES (1, 'ANA LTDA', 'ANA', '1', '0')"),
                  QStringLiteral("INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR) "
                                 "VALUES (2, 'BETO SA', '0', '1')")});
    TDmCli dm;
    dm.qSelCliFor->Open();
    ASSERT_EQ(dm.qSelCliFor->RecordCount(), 1);
    EXPECT_EQ(dm.qSelCliFor->FieldByName(QStringLiteral("NOMERESUMIDO"))->AsString(), QStringLiteral("ANA"));
    EXPECT_EQ(dm.qSelCliFor->FieldByName(QStringLiteral("RAZAO"))->AsString(), QStringLiteral("ANA LTDA"));
    dm.qSelFornecedor->Open();
    ASSERT_EQ(dm.qSelFornecedor->RecordCount(), 1);
    // Without a trade name the list shows the legal name.
    EXPECT_EQ(dm.qSelFornecedor->FieldByName(QStringLiteral("NOMERESUMIDO"))->AsString(), QStringLiteral("BETO SA"));

    // The register's search list reads the ten filters by their descriptions.
    m_db.Execute({QStringLiteral("INSERT INTO ALLFILTRO (PK_FILTRO, CODIGO, DESCRICAO, TIPO) VALUES (7, '2', 'VAREJO', 1)"),
                  QStringLiteral("UPDATE ALLCLIFOR SET FK_FILTRO1 = 7, FK_FILTRO10 = 7 WHERE PK_CLIFOR = 1")});
    const TSqlComando busca{QStringLiteral("SELECT FILTRO1, FILTRO2, FILTRO10, NOMERESUMIDO FROM VIEW_CLIFORTRANSP "
                                           "WHERE PK_CLIFOR = 1"),
                            {}};
    std::unique_ptr<TKxDataSet> lista = busca.CriaQuery();
    lista->Open();
    EXPECT_EQ(lista->Fields(0)->AsString(), QStringLiteral("VAREJO"));
    EXPECT_TRUE(lista->Fields(1)->IsNull());
    EXPECT_EQ(lista->Fields(2)->AsString(), QStringLiteral("VAREJO"));

    dm.qSelEmpresas->Open();
    ASSERT_FALSE(dm.qSelEmpresas->IsEmpty());
    EXPECT_EQ(dm.qSelEmpresas->FieldByName(QStringLiteral("FK_PREFERENCIA"))->AsInteger(), 1);
    EXPECT_EQ(dm.qSelEmpresas->FieldByName(QStringLiteral("FK_MUNICIPIO"))->AsInteger(), 1);

    for (TKxDataSet* dataSet : {dm.qSelEndCliFor, dm.qSelEndCliForCob, dm.qSelContato, dm.qFatFollowUpFornecedor,
                                dm.qTransportadora, dm.qVendedor}) {
        SCOPED_TRACE(dataSet->Name.toStdString());
        dataSet->SetParamByName(QStringLiteral("PK_CLIFOR"), 1);
        EXPECT_NO_THROW(dataSet->Open());
    }
    dm.qFiltroCliFor->SetParamByName(QStringLiteral("PK_FILTROCLIFOR"), QStringLiteral("A1"));
    EXPECT_NO_THROW(dm.qFiltroCliFor->Open());
    EXPECT_FALSE(dm.dsSelEmpresas->AutoEdit == false);
    EXPECT_FALSE(dm.dsCliFor->AutoEdit);
}

TEST_F(DmCliTest, TheProgramKeepsOneInstance)
{
    QObject owner;
    TDmCli* primeiro = DmCli() ? DmCli() : CriaDmCli(&owner);
    EXPECT_EQ(CriaDmCli(&owner), primeiro);
    EXPECT_EQ(DmCli(), primeiro);
}

// A database made before the parties' script: the companies' view without the
// preferences and the municipality.
TEST(PartiesSchema, AnExistingDatabaseGetsTheCompaniesViewColumns)
{
    QVector<TKxSchema::TScript> before;
    for (const TKxSchema::TScript& script : TKxSchema::Scripts()) {
        if (script.Name < QLatin1String("1000"))
            before << script;
    }
    before << TKxSchema::TScript{
        QStringLiteral("9000_base_rows.sql"),
        QStringLiteral("CREATE VIEW VIEWALLEMPRESAS (PK_EMPRESAS, NOME, NOMEEMPRESA, FK_UF, CNPJ) AS "
                       "SELECT E.PK_Empresas, E.NomeEmpresa, E.NomeEmpresa, E.fk_uf, E.CNPJ FROM ALLEMPRESAS E;")};
    TFbConnectParams params;
    params.Database = TKxTestDatabase::WorkDir() + QStringLiteral("/antigo-") +
                      QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".fdb");
    params.UserName = QStringLiteral("SYSDBA");
    TKxSchema::CreateDatabase(params, before, false);

    TFbDatabase database;
    database.Attach(params);
    try {
        EXPECT_GT(TKxSchema::ApplyPending(database), 0);
        EXPECT_EQ(TKxSchema::AppliedScripts(database), TKxSchema::ScriptNames());
        TFbTransaction transaction(database);
        transaction.Start();
        TFbStatement statement(database, transaction);
        statement.Prepare(QStringLiteral("SELECT FK_PREFERENCIA, FK_MUNICIPIO FROM VIEWALLEMPRESAS WHERE PK_EMPRESAS = 1"));
        statement.Execute();
        ASSERT_TRUE(statement.Fetch());
        EXPECT_EQ(statement.Value(0).toInt(), 1);
        EXPECT_EQ(statement.Value(1).toInt(), 1);
        statement.CloseCursor();
        transaction.Commit();
    } catch (const EKxError& e) {
        ADD_FAILURE() << e.Message().toStdString();
    }
    database.Drop();
}

} // namespace
