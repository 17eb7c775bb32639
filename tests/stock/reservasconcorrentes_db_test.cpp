// Two workstations, each a process of its own on the loopback server,
// reserving 4 of the same 5 free units of a product that may not go
// negative: one gets its reservation, the other is refused after its save is
// repeated, and nothing is reserved twice.
#include "reservas_fixture.h"

#include "kxschema.h"
#include "fbdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QUuid>

namespace reservas {
namespace {

// Sets up a fresh database, seeds two order items of 4 units each, and starts this same test
// binary twice, once per item, each filtered to the workstation test. Each child gets
// "item|database|folder" through the environment variable named here. Parent and children
// coordinate only through files in a shared work folder: each child writes its ".pronta" file once
// connected, the parent then writes "inicio", and each child answers in its own file. The parent
// compares the two answers and the stored reservation totals, then drops the database.
const char* kEstacao = "KOVA_RESERVA_ESTACAO";

// The server and password come from the environment and are empty when unset; the user falls back
// to SYSDBA.
TFbConnectParams ParametrosServidor(const QString& banco)
{
    TFbConnectParams params;
    params.Server = qEnvironmentVariable("KOVA_TEST_SERVER");
    params.Database = banco;
    params.UserName = qEnvironmentVariable("KOVA_TEST_SERVER_USER", QStringLiteral("SYSDBA"));
    params.Password = qEnvironmentVariable("KOVA_TEST_SERVER_PASSWORD");
    return params;
}

// Writes to a ".tmp" sibling first and renames it, so a reader polling with Espera never sees a
// half-written file. The old target is removed first because QFile::rename does not overwrite an
// existing file.
void Escreve(const QString& caminho, const QString& texto)
{
    QFile arquivo(caminho + QStringLiteral(".tmp"));
    if (arquivo.open(QIODevice::WriteOnly))
        arquivo.write(texto.toUtf8());
    arquivo.close();
    QFile::remove(caminho);
    QFile::rename(caminho + QStringLiteral(".tmp"), caminho);
}

// Polls every 10 ms and returns false once more than the given milliseconds have passed without
// the file appearing.
bool Espera(const QString& caminho, int milissegundos)
{
    QElapsedTimer relogio;
    relogio.start();
    while (!QFile::exists(caminho)) {
        if (relogio.elapsed() > milissegundos)
            return false;
        QThread::msleep(10);
    }
    return true;
}

// One workstation: runs only when the test below starts it as a process.
// Reserves its item once the start file appears, holding its transaction a
// moment so that the other workstation meets it, and repeats the whole save
// on an update conflict. Writes "RESERVADO" or the refusal to its answer file.
TEST(ReservasEstacao, ReservaOItem)
{
    const QString estacao = qEnvironmentVariable(kEstacao);
    // The variable is absent in a normal run, so this test only does work inside a child process.
    if (estacao.isEmpty())
        GTEST_SKIP() << "started only by ReservasConcorrentes";
    const QStringList partes = estacao.split(QLatin1Char('|'));
    ASSERT_EQ(partes.size(), 3);
    const qint64 item = partes[0].toLongLong();
    const QString banco = partes[1];
    const QString pasta = partes[2];

    // Makes this process's own connection the default and clears it again at the end, before the
    // connection goes out of scope.
    TKxConnection::SetDefault(nullptr);
    TKxConnection conexao;
    TKxConnection::SetDefault(&conexao);
    const TFbConnectParams params = ParametrosServidor(banco);
    conexao.SetServer(params.Server);
    conexao.SetDataBase(params.Database);
    conexao.SetUserName(params.UserName);
    conexao.SetPassword(params.Password);
    conexao.Open();
    RecarregaPreferencias();
    InstalaCompras();
    const QString resposta = pasta + QStringLiteral("/estacao-%1").arg(item);
    // Readiness is signalled only after the connection and setup are done, so the start file
    // releases both workstations at the same moment.
    Escreve(resposta + QStringLiteral(".pronta"), QStringLiteral("1"));
    ASSERT_TRUE(Espera(pasta + QStringLiteral("/inicio"), 30000));

    QString resultado;
    int conflitos = 0;
    // Each attempt builds a new order and transaction, so a conflict reruns the whole save. If all
    // 50 attempts conflict, the result stays empty and the answer reads "|50".
    for (int tentativa = 0; tentativa < 50 && resultado.isEmpty(); ++tentativa) {
        TPedidoAberto pedido;
        try {
            TKxTransacao transacao;
            TReservaProdutoHandle::ReservaItemPedido(pedido.Item(item));
            // Keeps the transaction open so that the other workstation's reservation overlaps this
            // one.
            QThread::msleep(300);
            transacao.Commit();
            resultado = QStringLiteral("RESERVADO");
        } catch (const EKxDatabaseError& e) {
            // Conflicts are counted and retried. Any other database error ends the loop as ERRO,
            // and any other EKxError is the stock refusal.
            if (!e.IsUpdateConflict())
                resultado = QStringLiteral("ERRO:") + e.Message();
            else
                ++conflitos;
        } catch (const EKxError& e) {
            resultado = QStringLiteral("RECUSADO:") + e.Message();
        }
    }
    // The answer has the form "result|conflicts". The parent reads only the part before the first
    // '|'.
    Escreve(resposta, resultado + QStringLiteral("|%1").arg(conflitos));
    conexao.Close();
    TKxConnection::SetDefault(nullptr);
}

TEST(ReservasConcorrentes, TwoProcessesReserveTheSameFreeStock)
{
    const QString server = qEnvironmentVariable("KOVA_TEST_SERVER");
    if (server.isEmpty())
        GTEST_SKIP() << "KOVA_TEST_SERVER is not set";
    const QString dir = qEnvironmentVariable("KOVA_TEST_SERVER_DIR");
    ASSERT_FALSE(dir.isEmpty()) << "KOVA_TEST_SERVER_DIR is not set";
    // A unique name keeps concurrent runs from sharing a database file or work folder.
    const QString nome = QUuid::createUuid().toString(QUuid::Id128);
    const TFbConnectParams params = ParametrosServidor(dir + QStringLiteral("/reservas-") + nome + QStringLiteral(".fdb"));
    const QString pasta = TKxTestDatabase::WorkDir() + QStringLiteral("/reservas-") + nome;
    ASSERT_TRUE(QDir().mkpath(pasta));
    TKxSchema::CreateDatabase(params, false);
    {
        TKxConnection::SetDefault(nullptr);
        TKxConnection principal;
        TKxConnection::SetDefault(&principal);
        principal.SetServer(params.Server);
        principal.SetDataBase(params.Database);
        principal.SetUserName(params.UserName);
        principal.SetPassword(params.Password);
        // Two items of order 1 each ask for 4 units of P1, so only one of them can be reserved
        // from the free stock.
        QStringList cadastros = CadastrosReserva();
        for (int item : {1, 2})
            cadastros << QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, "
                                        "QUANTIDADE, FK_OPERFISICA, FK_UNIDADEFISICA) VALUES (%1, 1, 'P1', 4, 1, 'UN')")
                             .arg(item);
        for (const QString& sql : cadastros)
            kxsql::Exec(&principal, sql);

        // QProcess is a QObject and cannot be copied, so the vector holds owning pointers.
        std::vector<std::unique_ptr<QProcess>> processos;
        for (int item : {1, 2}) {
            auto processo = std::make_unique<QProcess>();
            QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
            // Each process runs its one test whole, not a shard of it.
            ambiente.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
            ambiente.remove(QStringLiteral("GTEST_SHARD_INDEX"));
            ambiente.insert(QString::fromLatin1(kEstacao),
                            QStringLiteral("%1|%2|%3").arg(item).arg(params.Database, pasta));
            processo->setProcessEnvironment(ambiente);
            processo->setProcessChannelMode(QProcess::MergedChannels);
            processo->start(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--gtest_filter=ReservasEstacao.ReservaOItem")});
            processos.push_back(std::move(processo));
        }
        // Both children must be connected before "inicio" is written; otherwise one could finish
        // before the other starts.
        for (int item : {1, 2})
            ASSERT_TRUE(Espera(pasta + QStringLiteral("/estacao-%1.pronta").arg(item), 60000));
        Escreve(pasta + QStringLiteral("/inicio"), QStringLiteral("1"));
        for (auto& processo : processos) {
            EXPECT_TRUE(processo->waitForFinished(120000));
            // A refusal is reported in the answer file rather than as a failed assertion, so both
            // children should exit with 0. The merged output is printed only on failure.
            EXPECT_EQ(processo->exitCode(), 0) << processo->readAll().toStdString();
        }

        QStringList resultados;
        for (int item : {1, 2}) {
            QFile arquivo(pasta + QStringLiteral("/estacao-%1").arg(item));
            ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
            resultados << QString::fromUtf8(arquivo.readAll()).section(QLatin1Char('|'), 0, 0);
        }
        // Sorting makes the order independent of which workstation won. "RECUSADO" sorts before
        // "RESERVADO" because C comes before S at the third letter, so index 1 holds the success.
        resultados.sort();
        ASSERT_EQ(resultados.size(), 2);
        EXPECT_EQ(resultados[1], QStringLiteral("RESERVADO"));
        EXPECT_TRUE(resultados[0].startsWith(QStringLiteral("RECUSADO:-Atenção, não foi possivel reservar o produto P1")))
            << resultados[0].toStdString();
        // The item rows and the product row must both total 4, meaning exactly one item's quantity
        // was reserved.
        const QVector<kxsql::TRow> reservado = kxsql::Select(
            &principal, QStringLiteral("SELECT CAST(SUM(QTDRESERVA) AS VARCHAR(30)) FROM PRODUTORESERVAITEM"));
        EXPECT_EQ(kxsql::Text(reservado[0][0]), "4.000000");
        const QVector<kxsql::TRow> total = kxsql::Select(
            &principal, QStringLiteral("SELECT CAST(QTDRESERVA AS VARCHAR(30)) FROM PRODUTORESERVA"));
        EXPECT_EQ(kxsql::Text(total[0][0]), "4.000000");
        principal.Close();
        TKxConnection::SetDefault(nullptr);
    }
    // The inner block ends the lifetime of principal before the database is attached again and
    // dropped.
    QDir(pasta).removeRecursively();
    TFbDatabase cleanup;
    cleanup.Attach(params);
    cleanup.Drop();
}

}  // namespace
}  // namespace reservas
