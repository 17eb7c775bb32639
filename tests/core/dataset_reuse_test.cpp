// What an open works out once and reuses (the rewritten command text, the
// field definitions of a kept statement's columns) must never hand one
// database's or one dialect's answer to another.
#include "kxdataset.h"

#include "kxfield.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

QStringList FieldNames(TKxDataSet& dados)
{
    QStringList nomes;
    for (int i = 0; i < dados.FieldCount(); ++i)
        nomes << dados.Fields(i)->FieldName().toUpper();
    return nomes;
}

// The same text on two databases whose tables differ, then on the first again.
TEST(DataSetReuse, SameTextOnDatabasesWithDifferentColumnsKeepsEachOnesFields)
{
    TKxTestDatabase primeiro;
    TKxTestDatabase segundo;
    primeiro.Execute({"CREATE TABLE TST_REUSO (PK_TST_REUSO INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(10))",
                      "INSERT INTO TST_REUSO VALUES (1, 'A')"});
    segundo.Execute({"CREATE TABLE TST_REUSO (PK_TST_REUSO INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30), "
                     "VALOR NUMERIC(15,2))",
                     "INSERT INTO TST_REUSO VALUES (1, 'B', 2.5)"});
    const QString sql = QStringLiteral("SELECT * FROM TST_REUSO WHERE PK_TST_REUSO = :PK");

    struct TCaso {
        TKxTestDatabase* Banco;
        QStringList Nomes;
        int TamanhoNome;
    };
    const TCaso casos[] = {
        {&primeiro, {"PK_TST_REUSO", "NOME"}, 10},
        {&segundo, {"PK_TST_REUSO", "NOME", "VALOR"}, 30},
        {&primeiro, {"PK_TST_REUSO", "NOME"}, 10},
        {&segundo, {"PK_TST_REUSO", "NOME", "VALOR"}, 30},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nomes.join(QLatin1Char(',')).toStdString());
        TKxDataSet dados;
        dados.SetConnection(caso.Banco->Connection());
        dados.SetCommandText(sql);
        dados.SetParamByName(QStringLiteral("PK"), 1);
        dados.Open();
        EXPECT_EQ(FieldNames(dados), caso.Nomes);
        EXPECT_EQ(dados.FieldByName(QStringLiteral("NOME"))->Size(), caso.TamanhoNome);
        ASSERT_EQ(dados.RecordCount(), 1);
        if (caso.Nomes.size() == 3)
            EXPECT_DOUBLE_EQ(dados.FieldByName(QStringLiteral("VALOR"))->AsFloat(), 2.5);
        // Opened without rows, the same kept statement gives the same columns.
        TKxDataSet vazio;
        vazio.SetConnection(caso.Banco->Connection());
        vazio.SetCommandText(sql);
        vazio.OpenWithoutRows();
        EXPECT_EQ(FieldNames(vazio), caso.Nomes);
        EXPECT_EQ(vazio.RecordCount(), 0);
    }
}

// One text set under two dialects: each gets its own rewrite and the table and
// parameters read from it.
TEST(DataSetReuse, SameTextUnderTwoDialectsIsRewrittenForEach)
{
    TKxTestDatabase banco;
    TKxConnection* conexao = TKxConnection::GetDefault();
    ASSERT_NE(conexao, nullptr);
    const TKxServerType antes = conexao->ServerType();
    const QString texto = QStringLiteral("select a || b from tst_x where c = :valor");
    TKxDataSet dados;

    conexao->SetServerType(KxConSQLServer);
    dados.SetCommandText(texto);
    const QString sqlServer = dados.CommandText();
    conexao->SetServerType(KxConFireBiard);
    dados.SetCommandText(QString());
    dados.SetCommandText(texto);
    const QString firebird = dados.CommandText();
    conexao->SetServerType(antes);

    EXPECT_EQ(sqlServer, KxRewriteSql(texto, KxConSQLServer));
    EXPECT_EQ(firebird, KxRewriteSql(texto, KxConFireBiard));
    EXPECT_NE(sqlServer, firebird);
    EXPECT_EQ(dados.TableName(), QStringLiteral("TST_X"));
    EXPECT_EQ(dados.ParamNames(), QStringList{QStringLiteral("VALOR")});
}

} // namespace
