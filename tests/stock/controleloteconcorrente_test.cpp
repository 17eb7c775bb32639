// Workstations as processes of their own on the loopback server, exiting 4
// of the same lot of 5 at once: one goes through, the other waits for it,
// meets the update conflict its save retries, and is then refused; the lot
// keeps a balance of 1.
#include "controlelote_fixture.h"

#include "retentativa.h"

#include "fbdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QUuid>

#include <memory>
#include <vector>

namespace {

// The environment variable that carries "database|folder|name|document" from the parent test to
// each child process.
const char* kEstacao = "KOVA_LOTE_ESTACAO";

// Reads the server, user and password from the environment. The user defaults to SYSDBA, and an
// unset password is empty.
TFbConnectParams ParametrosServidor(const QString& banco)
{
    TFbConnectParams params;
    params.Server = qEnvironmentVariable("KOVA_TEST_SERVER");
    params.Database = banco;
    params.UserName = qEnvironmentVariable("KOVA_TEST_SERVER_USER", QStringLiteral("SYSDBA"));
    params.Password = qEnvironmentVariable("KOVA_TEST_SERVER_PASSWORD");
    return params;
}

void Escreve(const QString& caminho, const QString& texto)
{
    // Writes to a .tmp file, then renames it. A reader polling with Espera therefore sees the file
    // only once it is complete. The old file is removed first because QFile::rename does not
    // overwrite.
    QFile arquivo(caminho + QStringLiteral(".tmp"));
    if (arquivo.open(QIODevice::WriteOnly))
        arquivo.write(texto.toUtf8());
    arquivo.close();
    QFile::remove(caminho);
    QFile::rename(caminho + QStringLiteral(".tmp"), caminho);
}

// Polls every 10 ms and returns false once milissegundos have passed without the file appearing.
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

QString Le(const QString& caminho)
{
    QFile arquivo(caminho);
    // A file that is missing or cannot be read gives an empty string.
    return arquivo.open(QIODevice::ReadOnly) ? QString::fromUtf8(arquivo.readAll()) : QString();
}

void Conecta(TKxConnection& conexao, const TFbConnectParams& params)
{
    conexao.SetServer(params.Server);
    conexao.SetDataBase(params.Database);
    conexao.SetUserName(params.UserName);
    conexao.SetPassword(params.Password);
    conexao.Open();
}

} // namespace

// One workstation: runs only when the test below starts it as a process.
// "database|folder|name|document": exits 4 of lot L1 for the document once
// the start file appears, holding the lot a moment before the commit, and
// writes what happened.
TEST(LoteEstacao, SaiQuatro)
{
    const QString estacao = qEnvironmentVariable(kEstacao);
    // In an ordinary run the variable is unset and this test skips.
    if (estacao.isEmpty())
        GTEST_SKIP() << "started only by the workstation test";
    const QStringList partes = estacao.split(QLatin1Char('|'));
    ASSERT_EQ(partes.size(), 4);
    const QString pasta = partes[1];
    const QString nome = partes[2];
    const qint64 documento = partes[3].toLongLong();

    TKxConnection::SetDefault(nullptr);
    TKxConnection conexao;
    // Makes conexao the default connection for this process.
    TKxConnection::SetDefault(&conexao);
    Conecta(conexao, ParametrosServidor(partes[0]));

    // The ready file tells the parent this station is connected. The station then waits up to 60 s
    // for the shared start file, so both stations begin together.
    Escreve(pasta + QLatin1Char('/') + nome + QStringLiteral(".pronta"), QStringLiteral("1"));
    ASSERT_TRUE(Espera(pasta + QStringLiteral("/inicio"), 60000));
    std::atomic<int> conflitos{0};
    // Each attempt reloads the document, so the lot's balance is read again. Update conflicts are
    // counted in conflitos, and the returned text is empty on success.
    const QString erro = PostaComRetentativa(
        &conexao,
        [&] {
            TProdControleLoteHandle handle;
            handle.CarregaItens(QStringLiteral("S"), QStringLiteral("NS"), documento, nullptr, nullptr, nullptr,
                                false);
            TKxDataSet* lotes = handle.Lotes();
            lotes->CancelRange();
            if (!lotes->Locate(QStringLiteral("NumeroLote"), QStringLiteral("L1")))
                throw EKxError(QStringLiteral("-Lote L1 sem saldo."));
            lotes->Edit();
            lotes->FieldByName(QStringLiteral("qtdeSelec"))->SetAsString(QStringLiteral("4"));
            lotes->Post();
            // Removes the document's NS movements before writing, so the save starts with none of
            // them.
            TProdControleLoteHandle::ExcluiMovimentos(QStringLiteral("NS"), documento);
            handle.GravaMovimentos(QStringLiteral("S"), QStringLiteral("NS"), documento, false);
            // Keeps the transaction open, so the other station's save runs into it.
            QThread::msleep(400);
        },
        &conflitos);
    // The result file reads "ok|n" or "message|n", where n is the conflict count.
    Escreve(pasta + QLatin1Char('/') + nome,
            (erro.isEmpty() ? QStringLiteral("ok") : erro) + QLatin1Char('|') + QString::number(conflitos.load()));
    conexao.Close();
    TKxConnection::SetDefault(nullptr);
}

class ControleLoteConcorrenteTest : public ControleLoteTest {
protected:
    void SetUp() override
    {
        // Checked before the base SetUp, so nothing is seeded when the test skips.
        if (qEnvironmentVariable("KOVA_TEST_SERVER").isEmpty())
            GTEST_SKIP() << "KOVA_TEST_SERVER is not set";
        ControleLoteTest::SetUp();
    }

    void TearDown() override
    {
        // Kills any station still running before dropping its database. Drop failures are ignored
        // so the folder is still removed.
        for (auto& processo : m_processos)
            if (processo->state() != QProcess::NotRunning) {
                processo->kill();
                processo->waitForFinished(10000);
            }
        m_processos.clear();
        m_principal.reset();
        if (!m_banco.isEmpty()) {
            try {
                TFbDatabase limpeza;
                limpeza.Attach(ParametrosServidor(m_banco));
                limpeza.Drop();
            } catch (...) {
            }
        }
        if (!m_pasta.isEmpty())
            QDir(m_pasta).removeRecursively();
        ControleLoteTest::TearDown();
    }

    void PublicaNoServidor()
    {
        const QString dir = qEnvironmentVariable("KOVA_TEST_SERVER_DIR");
        ASSERT_FALSE(dir.isEmpty()) << "KOVA_TEST_SERVER_DIR is not set";
        const QString nome = QUuid::createUuid().toString(QUuid::Id128);
        m_pasta = TKxTestDatabase::WorkDir() + QStringLiteral("/lotes-") + nome;
        ASSERT_TRUE(QDir().mkpath(m_pasta));
        m_banco = dir + QStringLiteral("/lotes-") + nome + QStringLiteral(".fdb");
        // The local connection is closed so the copied file is complete, and reopened afterwards
        // for the fixture's own use.
        m_db.Connection()->Close();
        ASSERT_TRUE(QFile::copy(m_db.Path(), m_banco));
        QFile(m_banco).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        m_db.Connection()->Open();
    }

    QProcess* Estacao(const QString& nome, int documento)
    {
        auto processo = std::make_unique<QProcess>();
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        // Without these variables the child runs under no shard, so the filtered workstation test
        // is not split away.
        ambiente.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
        ambiente.remove(QStringLiteral("GTEST_SHARD_INDEX"));
        ambiente.insert(QString::fromLatin1(kEstacao),
                        QStringLiteral("%1|%2|%3|%4").arg(m_banco, m_pasta, nome).arg(documento));
        processo->setProcessEnvironment(ambiente);
        processo->setProcessChannelMode(QProcess::MergedChannels);
        // Runs this same executable, filtered to the workstation test.
        processo->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=LoteEstacao.SaiQuatro")});
        m_processos.push_back(std::move(processo));
        return m_processos.back().get();
    }

    QString NoServidor(const QString& sql)
    {
        // Opens its own connection to the server copy on first use. No row or a NULL gives an
        // empty string.
        if (!m_principal) {
            m_principal = std::make_unique<TKxConnection>();
            Conecta(*m_principal, ParametrosServidor(m_banco));
        }
        const QVector<kxsql::TRow> linhas = kxsql::Select(m_principal.get(), sql);
        return linhas.isEmpty() || linhas[0][0].isNull() ? QString() : kxsql::Text(linhas[0][0]);
    }

    QString m_pasta;
    QString m_banco;
    std::unique_ptr<TKxConnection> m_principal;
    std::vector<std::unique_ptr<QProcess>> m_processos;
};

TEST_F(ControleLoteConcorrenteTest, TwoWorkstationsExitingFourOfALotOfFiveOneIsRefused)
{
    Lote(1, "L1", 1, "5");
    Documento(600, 20, "4");
    Documento(601, 20, "4");
    // Published after seeding, so the copy holds lot L1 and both documents.
    PublicaNoServidor();
    QProcess* a = Estacao(QStringLiteral("a"), 600);
    QProcess* b = Estacao(QStringLiteral("b"), 601);
    for (const char* nome : {"a", "b"})
        ASSERT_TRUE(Espera(m_pasta + QLatin1Char('/') + QLatin1String(nome) + QStringLiteral(".pronta"), 60000));
    Escreve(m_pasta + QStringLiteral("/inicio"), QStringLiteral("1"));
    for (QProcess* processo : {a, b}) {
        ASSERT_TRUE(processo->waitForFinished(120000));
        // On failure the station's merged output is printed.
        EXPECT_EQ(processo->exitCode(), 0) << processo->readAll().toStdString();
    }
    const QString resultadoA = Le(m_pasta + QStringLiteral("/a")).section(QLatin1Char('|'), 0, 0);
    const QString resultadoB = Le(m_pasta + QStringLiteral("/b")).section(QLatin1Char('|'), 0, 0);
    const QStringList resultados = QStringList{resultadoA, resultadoB};
    // Exactly one station succeeds and exactly one is refused, in either order.
    EXPECT_EQ(resultados.count(QStringLiteral("ok")), 1) << resultados.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(resultados.count(QStringLiteral("-Lote L1 sem saldo suficiente.")), 1)
        << resultados.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(NoServidor(QStringLiteral("SELECT CAST(SUM(CASE WHEN TIPO = 'E' THEN QTDE ELSE -QTDE END) AS "
                                        "NUMERIC(18,4)) FROM FATMOVCTRLLOTE WHERE FK_PRODCTRLLOTE = 1")),
              QStringLiteral("1.0000"));
    ::testing::Test::RecordProperty("conflitos", (Le(m_pasta + QStringLiteral("/a")).section(QLatin1Char('|'), 1, 1) +
                                                  QLatin1Char('+') +
                                                  Le(m_pasta + QStringLiteral("/b")).section(QLatin1Char('|'), 1, 1))
                                                     .toStdString());
}
