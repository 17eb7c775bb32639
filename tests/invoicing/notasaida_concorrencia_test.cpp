// Workstations as processes of their own on the loopback server: two issuing
// notes of one series at once never share or skip a number, and one killed
// in the middle of an issue leaves no half-issued note behind.
#include "emissao_fixture.h"

#include "fbdatabase.h"
#include "runtimesession.h"
#include "kxsql.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QUuid>

#include <set>

namespace {

// Names the environment variable that carries a workstation's job; the workstation test runs only
// when it is set.
const char* kEstacao = "KOVA_NOTA_ESTACAO";

// Reads the loopback server's address, user and password from the environment, with the user
// defaulting to SYSDBA.
TFbConnectParams ParametrosServidor(const QString& banco)
{
    TFbConnectParams params;
    params.Server = qEnvironmentVariable("KOVA_TEST_SERVER");
    params.Database = banco;
    params.UserName = qEnvironmentVariable("KOVA_TEST_SERVER_USER", QStringLiteral("SYSDBA"));
    params.Password = qEnvironmentVariable("KOVA_TEST_SERVER_PASSWORD");
    return params;
}

// Writes to a .tmp file and then renames it, because the other process only waits for the name to
// exist and must never read a half-written file. The old file is removed first because
// QFile::rename does not overwrite.
void Escreve(const QString& caminho, const QString& texto)
{
    QFile arquivo(caminho + QStringLiteral(".tmp"));
    if (arquivo.open(QIODevice::WriteOnly))
        arquivo.write(texto.toUtf8());
    arquivo.close();
    QFile::remove(caminho);
    QFile::rename(caminho + QStringLiteral(".tmp"), caminho);
}

// Polls every 10 ms for the file to exist, and returns false once the given milliseconds have
// passed.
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
    // Empty when the file cannot be opened, as for a workstation that never wrote its results.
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

// One workstation: runs only when a test below starts it as a process.
// "notes|database|folder|name": issues each note of the list once the start
// file appears, and writes what happened to each.
TEST(NotaEstacao, EmiteNotas)
{
    // The job text holds comma-separated note keys, the server database path, the shared folder
    // and the workstation's name.
    const QString estacao = qEnvironmentVariable(kEstacao);
    if (estacao.isEmpty())
        GTEST_SKIP() << "started only by the workstation tests";
    const QStringList partes = estacao.split(QLatin1Char('|'));
    ASSERT_EQ(partes.size(), 4);
    const QStringList notas = partes[0].split(QLatin1Char(','));
    const QString pasta = partes[2];
    const QString nome = partes[3];

    // The process's own server connection becomes the default that the session and billing code
    // below use.
    TKxConnection::SetDefault(nullptr);
    TKxConnection conexao;
    TKxConnection::SetDefault(&conexao);
    Conecta(conexao, ParametrosServidor(partes[1]));
    fintestes::SessaoPadrao();
    RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    // Every item gets a calculation without taxes.
    TCalculoImpostosItem::InstalaFabrica(
        [](TItemPedidoNota*, const TKxDecimal&) { return std::make_unique<TCalculoSemImpostos>(); });
    InstalaFaturamento();
    TKxScriptedMessageSink dialogo;

    // "<name>.pronta" tells the test this workstation is set up. It then waits up to 60 s for
    // "inicio", so both workstations start issuing together.
    Escreve(pasta + QLatin1Char('/') + nome + QStringLiteral(".pronta"), QStringLiteral("1"));
    ASSERT_TRUE(Espera(pasta + QStringLiteral("/inicio"), 60000));
    QStringList resultados;
    for (const QString& chave : notas) {
        TNotaSaida nota;
        nota.LoadByPk(chave.toInt());
        try {
            // Each note is issued on 10/03/2026; a note that fails does not stop the others.
            TNotaSaidaFacade::FaturarComNumero(&nota, QString(), QString(), QString(), -2, QDate(2026, 3, 10), false);
            // Records "key=number" on success and "key!message" on failure. The results file is
            // written only after the last note, so a killed workstation leaves none.
            resultados << chave + QLatin1Char('=') + nota.GetFieldAsString(TPedidoNota::numero);
        } catch (const EKxError& erro) {
            resultados << chave + QStringLiteral("!") + erro.Message();
        }
    }
    Escreve(pasta + QLatin1Char('/') + nome, resultados.join(QLatin1Char('\n')));
    conexao.Close();
    TKxConnection::SetDefault(nullptr);
}

// The fixture's notes, copied to the loopback server, with processes that
// issue them there.
class ConcorrenciaTest : public EmissaoTest {
protected:
    // Without a server the test is skipped before the base SetUp runs, which is why TearDown calls
    // the base TearDown only when m_servidor is set.
    void SetUp() override
    {
        m_servidor = qEnvironmentVariable("KOVA_TEST_SERVER");
        if (m_servidor.isEmpty())
            GTEST_SKIP() << "KOVA_TEST_SERVER is not set";
        EmissaoTest::SetUp();
    }

    void TearDown() override
    {
        // Kills any workstation still running, such as one left behind by a failed assertion, and
        // waits for it to end.
        for (auto& processo : m_processos)
            if (processo->state() != QProcess::NotRunning) {
                processo->kill();
                processo->waitForFinished(10000);
            }
        m_processos.clear();
        // The test's own connection is closed before the server database is dropped; errors while
        // dropping are ignored.
        m_principal.reset();
        if (!m_params.Database.isEmpty()) {
            try {
                TFbDatabase limpeza;
                limpeza.Attach(m_params);
                limpeza.Drop();
            } catch (...) {
            }
        }
        if (!m_pasta.isEmpty())
            QDir(m_pasta).removeRecursively();
        if (!m_servidor.isEmpty())
            EmissaoTest::TearDown();
    }

    // The embedded database as seeded so far becomes the server's.
    void PublicaNoServidor()
    {
        const QString dir = qEnvironmentVariable("KOVA_TEST_SERVER_DIR");
        ASSERT_FALSE(dir.isEmpty()) << "KOVA_TEST_SERVER_DIR is not set";
        // A fresh id names both the server database and the shared folder, so separate runs never
        // share either.
        const QString nome = QUuid::createUuid().toString(QUuid::Id128);
        m_pasta = TKxTestDatabase::WorkDir() + QStringLiteral("/notas-") + nome;
        ASSERT_TRUE(QDir().mkpath(m_pasta));
        const QString banco = dir + QStringLiteral("/notas-") + nome + QStringLiteral(".fdb");
        // The embedded database is closed while its file is copied and reopened afterwards, so the
        // copy holds everything seeded so far.
        m_db.Connection()->Close();
        ASSERT_TRUE(QFile::copy(m_db.Path(), banco));
        QFile(banco).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        m_db.Connection()->Open();
        m_params = ParametrosServidor(banco);
    }

    // A connection of the test's own to the server database.
    TKxConnection* Principal()
    {
        // Connects on first use and keeps the connection until it is reset; after a reset, the
        // next query opens a new connection.
        if (!m_principal) {
            m_principal = std::make_unique<TKxConnection>();
            Conecta(*m_principal, m_params);
        }
        return m_principal.get();
    }

    QString NoServidor(const QString& sql)
    {
        const QVector<kxsql::TRow> linhas = kxsql::Select(Principal(), sql);
        // Returns the first column of the first row, or empty text when there is no row or the
        // value is NULL.
        return linhas.isEmpty() || linhas[0][0].isNull() ? QString() : kxsql::Text(linhas[0][0]);
    }

    // Starts this same test program filtered to NotaEstacao.EmiteNotas, with the job in the
    // environment. The sharding variables are removed so the child does not skip its only test as
    // belonging to another shard.
    QProcess* Estacao(const QString& nome, const QStringList& notas)
    {
        auto processo = std::make_unique<QProcess>();
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
        ambiente.remove(QStringLiteral("GTEST_SHARD_INDEX"));
        ambiente.insert(QString::fromLatin1(kEstacao),
                        QStringLiteral("%1|%2|%3|%4").arg(notas.join(QLatin1Char(',')), m_params.Database, m_pasta, nome));
        processo->setProcessEnvironment(ambiente);
        // Output and errors are merged, so readAll shows the workstation's whole log when it
        // fails.
        processo->setProcessChannelMode(QProcess::MergedChannels);
        processo->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=NotaEstacao.EmiteNotas")});
        m_processos.push_back(std::move(processo));
        return m_processos.back().get();
    }

    QString m_servidor;
    QString m_pasta;
    TFbConnectParams m_params;
    std::unique_ptr<TKxConnection> m_principal;
    std::vector<std::unique_ptr<QProcess>> m_processos;
};

// Twelve notes of series 1 are issued at once, six per workstation; twelve distinct numbers from
// 41 to 52 mean no number was shared or skipped.
TEST_F(ConcorrenciaTest, TwoWorkstationsIssuingOneSeriesShareNoNumber)
{
    const int porEstacao = 6;
    QStringList primeira, segunda;
    // Odd keys go to workstation a and even keys to b.
    for (int i = 1; i <= 2 * porEstacao; ++i) {
        NotaPronta(i, 1, 1);
        (i % 2 ? primeira : segunda) << QString::number(i);
    }
    PublicaNoServidor();
    QProcess* a = Estacao(QStringLiteral("a"), primeira);
    QProcess* b = Estacao(QStringLiteral("b"), segunda);
    ASSERT_TRUE(Espera(m_pasta + QStringLiteral("/a.pronta"), 60000));
    ASSERT_TRUE(Espera(m_pasta + QStringLiteral("/b.pronta"), 60000));
    // Written only once both workstations are ready, so the two issue at the same time.
    Escreve(m_pasta + QStringLiteral("/inicio"), QStringLiteral("1"));
    for (QProcess* processo : {a, b}) {
        EXPECT_TRUE(processo->waitForFinished(180000));
        EXPECT_EQ(processo->exitCode(), 0) << processo->readAll().toStdString();
    }

    // A set drops repeated numbers, so a size below 12 means a number was given twice. With 12
    // distinct values, a lowest of 41 and a highest of 52 leave no gap.
    std::set<int> numeros;
    for (const QString& nome : {QStringLiteral("a"), QStringLiteral("b")})
        for (const QString& linha : Le(m_pasta + QLatin1Char('/') + nome).split(QLatin1Char('\n'))) {
            ASSERT_TRUE(linha.contains(QLatin1Char('='))) << linha.toStdString();
            numeros.insert(linha.section(QLatin1Char('='), 1).toInt());
        }
    ASSERT_EQ(int(numeros.size()), 2 * porEstacao) << "a number was given twice";
    EXPECT_EQ(*numeros.begin(), 41);
    EXPECT_EQ(*numeros.rbegin(), 40 + 2 * porEstacao) << "numbers are consecutive";
    // The series' next number is 41 + 12 = 53.
    EXPECT_EQ(NoServidor(QStringLiteral("SELECT PROXIMANOTA FROM FATSERIENOTAEMPRESA WHERE PK_SERIENOTAEMPRESA = 1")),
              QString::number(41 + 2 * porEstacao));
    EXPECT_EQ(NoServidor(QStringLiteral("SELECT COUNT(DISTINCT NUMERO) FROM PEDIDONOTA P JOIN NOTASAIDA S "
                                        "ON S.PK_PEDIDONOTA = P.PK_PEDIDONOTA WHERE S.FK_NOTASAIDASTATUS = 2")),
              QString::number(2 * porEstacao));
    // Three receivable titles per note: 3 × 12 = 36.
    EXPECT_EQ(NoServidor(QStringLiteral("SELECT COUNT(*) FROM FINCREC")), QString::number(3 * 2 * porEstacao));
}

// The workstation waits at the step for a row the test holds, and is killed
// there. What it wrote dies with it: after reopening, the note is as typed and
// the test issues it whole.
TEST_F(ConcorrenciaTest, WorkstationKilledInTheMiddleOfAnIssueLeavesNoHalfIssuedNote)
{
    // Each Trava touches a row the issue writes at that step, with a write that changes nothing
    // or, in the last step, the row the issue would insert for number 41. Held open in the test's
    // transaction, it makes the workstation block there.
    struct Passo {
        const char* Nome;
        const char* Trava;  // run in the test's open transaction
    };
    const QVector<Passo> passos = {
        {"numbering", "UPDATE FATSERIENOTAEMPRESA SET PROXIMANOTA = PROXIMANOTA WHERE PK_SERIENOTAEMPRESA = 1"},
        {"billed quantities, after stock and titles",
         "UPDATE ITEMPEDIDO SET QUANTFATURADA = QUANTFATURADA WHERE PK_ITEMPEDIDONOTA = 5000101"},
        {"note saved, after commissions", "UPDATE PEDIDONOTA SET NUMERO = NUMERO WHERE PK_PEDIDONOTA = 1"},
        {"number recorded, last step",
         "INSERT INTO FATNUMERONOTAUSADO (FK_EMPRESA, FK_SERIENOTA, NUMERO) "
         "VALUES (1, '1', 41)"},
    };
    NotaPronta(1, 1, 1);
    const QString antes = Retrato();
    PublicaNoServidor();
    // The workstations are named k1 to k4, one per step, so their files never clash.
    int estacao = 0;
    for (const Passo& passo : passos) {
        SCOPED_TRACE(passo.Nome);
        const QString nome = QStringLiteral("k%1").arg(++estacao);
        {
            TKxConnection trava;
            Conecta(trava, m_params);
            // The transaction stays open until after the kill, holding the row.
            trava.StartTransaction();
            kxsql::Exec(&trava, QString::fromLatin1(passo.Trava));
            QProcess* processo = Estacao(nome, {QStringLiteral("1")});
            ASSERT_TRUE(Espera(m_pasta + QLatin1Char('/') + nome + QStringLiteral(".pronta"), 60000));
            Escreve(m_pasta + QStringLiteral("/inicio"), QStringLiteral("1"));
            // Still running a moment later: it waits at the step for the row held here.
            ASSERT_FALSE(processo->waitForFinished(1500))
                << "the workstation did not wait at the step: " << processo->readAll().toStdString();
            processo->kill();
            processo->waitForFinished(10000);
            // The row is released only after the workstation is dead, so the workstation never
            // gets past the step.
            trava.Rollback();
            trava.Close();
            // Removed so the next workstation waits for a new start signal instead of starting at
            // once.
            QFile::remove(m_pasta + QStringLiteral("/inicio"));
        }
        // Forces a new connection for the next query, so the checks read the server's state after
        // the killed workstation's transaction is gone.
        m_principal.reset();
        EXPECT_EQ(NoServidor(QStringLiteral("SELECT FK_NOTASAIDASTATUS || ':' || COALESCE(P.NUMERO, '') FROM NOTASAIDA S "
                                            "JOIN PEDIDONOTA P ON P.PK_PEDIDONOTA = S.PK_PEDIDONOTA "
                                            "WHERE S.PK_PEDIDONOTA = 1")),
                  QStringLiteral("1:"));
        // The embedded database was copied before any issue and has never issued, so every count
        // and the series' next number must match it.
        for (const char* sql : {"SELECT COUNT(*) FROM FATMOVESTOQUE", "SELECT COUNT(*) FROM FINCREC",
                                "SELECT COUNT(*) FROM FATCOMISSAO", "SELECT COUNT(*) FROM FATNUMERONOTAUSADO",
                                "SELECT CAST(SUM(QUANTFATURADA) AS INTEGER) FROM ITEMPEDIDO",
                                "SELECT PROXIMANOTA FROM FATSERIENOTAEMPRESA WHERE PK_SERIENOTAEMPRESA = 1"}) {
            const QString embutido = Texto(QString::fromLatin1(sql));
            EXPECT_EQ(NoServidor(QString::fromLatin1(sql)), embutido) << sql;
        }
    }
    // Nothing was left locked or half written: the note issues whole.
    QProcess* ultimo = Estacao(QStringLiteral("final"), {QStringLiteral("1")});
    ASSERT_TRUE(Espera(m_pasta + QStringLiteral("/final.pronta"), 60000));
    Escreve(m_pasta + QStringLiteral("/inicio"), QStringLiteral("1"));
    EXPECT_TRUE(ultimo->waitForFinished(120000));
    // The killed workstations never used number 41, so the final issue gets it.
    EXPECT_EQ(Le(m_pasta + QStringLiteral("/final")), QStringLiteral("1=000041"));
    EXPECT_EQ(NoServidor(QStringLiteral("SELECT COUNT(*) FROM FINCREC")), QStringLiteral("3"));
    EXPECT_FALSE(antes.isEmpty());
}

} // namespace
