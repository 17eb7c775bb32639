// A database whose products held their service code as a whole number gets
// it as the service list's text, the stored codes converted.
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxschema.h"
#include "testdatabase.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kScript = QStringLiteral("1365_product_service_code_text.sql");

void Executa(TFbDatabase& banco, const QStringList& comandos)
{
    TFbTransaction transacao(banco);
    transacao.Start();
    for (const QString& sql : comandos) {
        TFbStatement comando(banco, transacao);
        comando.Prepare(sql);
        comando.Execute();
    }
    transacao.Commit();
}

QMap<QString, QVariant> CodigosPorProduto(TFbDatabase& banco)
{
    QMap<QString, QVariant> codigos;
    TFbTransaction transacao(banco);
    transacao.Start(true);
    TFbStatement comando(banco, transacao);
    comando.Prepare(QStringLiteral("SELECT PK_PRODUTO, FK_CODIGOSERVICO FROM FATPRODUTO"));
    comando.Execute();
    while (comando.Fetch())
        codigos.insert(comando.Value(0).toString().trimmed(), comando.Value(1));
    transacao.Commit();
    return codigos;
}

TEST(CodigoServicoProduto, CodigoInteiroViraOTextoDaListaDeServicos)
{
    QTemporaryDir pasta(QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("codserv-XXXXXX")));
    ASSERT_TRUE(pasta.isValid());
    TFbConnectParams parametros;
    parametros.Database = pasta.filePath(QStringLiteral("antigo.fdb"));
    parametros.UserName = QStringLiteral("SYSDBA");

    // The database as it stood before the code became text.
    QVector<TKxSchema::TScript> antes;
    QVector<TKxSchema::TScript> depois;
    for (const TKxSchema::TScript& script : TKxSchema::Scripts())
        (script.Name < kScript ? antes : depois).append(script);
    ASSERT_FALSE(depois.isEmpty());
    ASSERT_EQ(depois.first().Name, kScript);
    TKxSchema::CreateDatabase(parametros, antes, false);

    TFbDatabase banco;
    banco.Attach(parametros);
    Executa(banco, {
        QStringLiteral("INSERT INTO LFCODIGOSERVICO (PK_CODIGOSERVICO, DESCRICAO) VALUES ('14.01', 'MANUTENCAO')"),
        QStringLiteral("INSERT INTO LFCODIGOSERVICO (PK_CODIGOSERVICO, DESCRICAO) VALUES ('1401', 'REPETIDO')"),
        QStringLiteral("INSERT INTO LFCODIGOSERVICO (PK_CODIGOSERVICO, DESCRICAO) VALUES ('01.01', 'ANALISE')"),
        QStringLiteral("INSERT INTO LFCODIGOSERVICO (PK_CODIGOSERVICO, DESCRICAO) VALUES ('1701', 'ASSESSORIA')"),
        QStringLiteral("INSERT INTO LFCODIGOSERVICO (PK_CODIGOSERVICO, DESCRICAO) VALUES ('ABC', 'OUTRO')"),
        QStringLiteral("INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_CODIGOSERVICO) VALUES ('A', 'A', 1401)"),
        QStringLiteral("INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_CODIGOSERVICO) VALUES ('B', 'B', 101)"),
        QStringLiteral("INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_CODIGOSERVICO) VALUES ('C', 'C', 1701)"),
        QStringLiteral("INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_CODIGOSERVICO) VALUES ('D', 'D', 2501)"),
        QStringLiteral("INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_CODIGOSERVICO) VALUES ('E', 'E', 0)"),
        QStringLiteral("INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('F', 'F')"),
    });

    ASSERT_EQ(TKxSchema::ApplyScripts(banco, depois), depois.size());
    const QMap<QString, QVariant> codigos = CodigosPorProduto(banco);
    const struct {
        const char* produto;
        const char* codigo;  // nullptr = none
    } esperados[] = {
        {"A", "14.01"},  // the list's key with those digits, in the layout's form first
        {"B", "01.01"},  // the leading zero the number had lost
        {"C", "1701"},   // a list keyed without the dot keeps its key
        {"D", "25.01"},  // no such key: the list's form
        {"E", nullptr},
        {"F", nullptr},
    };
    for (const auto& esperado : esperados) {
        const QVariant codigo = codigos.value(QString::fromLatin1(esperado.produto));
        if (esperado.codigo)
            EXPECT_EQ(codigo.toString(), QString::fromLatin1(esperado.codigo)) << esperado.produto;
        else
            EXPECT_TRUE(codigo.isNull()) << esperado.produto << ": " << codigo.toString().toStdString();
    }
    // The column now takes the list's text as it is.
    Executa(banco, {QStringLiteral("UPDATE FATPRODUTO SET FK_CODIGOSERVICO = '07.02' WHERE PK_PRODUTO = 'F'")});
    EXPECT_EQ(CodigosPorProduto(banco).value(QStringLiteral("F")).toString(), QStringLiteral("07.02"));
    banco.Drop();
}

}  // namespace
