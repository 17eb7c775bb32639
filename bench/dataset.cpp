// Measures the data set against the plain driver: opening 100,000 rows and
// applying 10,000 inserts, on an embedded database in a temporary folder.
#include "benchcomum.h"
#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxvalues.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

namespace {

// Times the data set against a hand-written driver loop on an embedded database created in a
// temporary folder. It fills a table, opens it through the data set and reads it again with a
// plain fetch loop that also keeps every row. It then appends rows to an empty data set and
// applies them, and runs a prepared INSERT loop of the same size under other keys. Each pair is
// reported through Report, which hands both times to KxBenchResultado with a 2x goal, together
// with a check of row counts or inserted rows.
const int kRows = KxBench::Tamanho(100000, 50);
const int kInserts = KxBench::Tamanho(10000, 20);

const char* kInsertSql =
    "INSERT INTO BENCH (PK_BENCH, FK_GRUPO, QTD, VALOR, PRECO, NOME, CIDADE, EMISSAO, ALTERADO, ATIVO) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// The second field of /proc/self/statm is the resident size in pages, multiplied here by the page
// size. Where the file cannot be read, this returns 0 and the reported growth is meaningless.
qint64 ResidentBytes()
{
    QFile file(QStringLiteral("/proc/self/statm"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = file.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// Yields the ten values in the column order of kInsertSql and of the BENCH table, so both the
// parameter index and the data set field index match the column.
QVariantList RowValues(int key)
{
    const QDate day = QDate(2024, 1, 1).addDays(key % 365);
    return {key,
            key % 50,
            key % 1000,
            QVariant::fromValue(TKxDecimal(qint64(key) * 37 % 10000000, 2)),
            QVariant::fromValue(TKxDecimal(qint64(key) * 12345 % 100000000, 4)),
            QStringLiteral("CLIENTE NUMERO %1").arg(key),
            QStringLiteral("SÃO PAULO %1").arg(key % 100),
            day,
            QVariant::fromValue(TKxTimeStamp(day, qint64(key % 86400) * 10000)),
            key % 2};
}

// Prepares once and rebinds all ten parameters per row in one transaction, writing keys first to
// first + count - 1.
void InsertPlain(TKxConnection& connection, int first, int count)
{
    connection.RunInTransaction([&](TFbTransaction& transaction) {
        TFbStatement statement(connection.Database(), transaction);
        statement.Prepare(QString::fromLatin1(kInsertSql));
        for (int key = first; key < first + count; ++key) {
            const QVariantList values = RowValues(key);
            for (int i = 0; i < values.size(); ++i)
                statement.SetParam(i, values[i]);
            statement.Execute();
        }
    });
}

double PerSecond(int rows, qint64 ns)
{
    // Returns 0 instead of dividing by zero when no time was measured.
    return ns > 0 ? rows * 1e9 / double(ns) : 0.0;
}

void Report(const char* name, const char* what, int rows, qint64 dataSetNs, qint64 plainNs, bool agree)
{
    const double ds = PerSecond(rows, dataSetNs);
    const double plain = PerSecond(rows, plainNs);
    // The ratio is plain / ds, which equals dataSetNs / plainNs: 200 ms against 100 ms prints
    // 2.00x.
    std::printf("%-34s data set %10.0f rows/s (%7.1f ms)   plain %10.0f rows/s (%7.1f ms)   ratio %.2fx\n", what, ds,
                dataSetNs / 1e6, plain, plainNs / 1e6, plain > 0 && ds > 0 ? plain / ds : 0.0);
    // The data set is held within 2x of the plain loop.
    KxBenchResultado(name, dataSetNs / 1e6, plainNs / 1e6, "ms", TKxBenchMeta::Razao(2), agree);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    KxRegisterValueTypes();
    TKxBenchFolder dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QString path = dir.filePath(QStringLiteral("bench.fdb"));
    try {
        {
            TFbConnectParams params;
            params.Database = path;
            params.UserName = QStringLiteral("SYSDBA");
            TFbDatabase database;
            database.Create(params);
            database.ExecuteImmediate(QStringLiteral(
                "CREATE TABLE BENCH (PK_BENCH INTEGER NOT NULL PRIMARY KEY, FK_GRUPO INTEGER, QTD INTEGER, "
                "VALOR NUMERIC(15,2), PRECO NUMERIC(15,4), NOME VARCHAR(40), CIDADE VARCHAR(40), "
                "EMISSAO DATE, ALTERADO TIMESTAMP, ATIVO SMALLINT)"));
            // Detaching before the connection below opens the same file, so the table is created
            // by a handle that is already gone.
            database.Detach();
        }
        TKxConnection connection;
        connection.SetDataBase(path);
        connection.SetUserName(QStringLiteral("SYSDBA"));
        TKxConnection::SetDefault(&connection);

        QElapsedTimer timer;
        timer.start();
        InsertPlain(connection, 1, kRows);
        std::printf("filled %d rows in %.1f ms\n", kRows, timer.nsecsElapsed() / 1e6);

        const QString select = QStringLiteral("SELECT * FROM BENCH");
        // Warm the page cache so neither side pays for the first read.
        connection.RunInTransaction([&](TFbTransaction& transaction) {
            TFbStatement statement(connection.Database(), transaction);
            statement.Prepare(select);
            statement.Execute();
            // Draining every row, not just executing, is what pulls the table's pages in.
            while (statement.Fetch()) {
            }
        }, true);

        // Resident size is sampled just before and just after Open, so the growth approximates the
        // memory the data set took for its rows.
        const qint64 before = ResidentBytes();
        timer.restart();
        TKxDataSet dataSet;
        dataSet.Name = QStringLiteral("QBENCH");
        dataSet.SetConnection(&connection);
        dataSet.SetCommandText(select);
        dataSet.Open();
        const qint64 openNs = timer.nsecsElapsed();
        const qint64 grown = ResidentBytes() - before;
        // Taken before Close, which happens after the plain loop, so the data set still holds its
        // rows while the plain loop runs.
        const int dataSetRows = dataSet.RecordCount();
        if (dataSet.RecordCount() != kRows)
            std::fprintf(stderr, "data set read %d rows\n", dataSet.RecordCount());

        timer.restart();
        qint64 plainRows = 0;
        {
            // The plain loop keeps its rows too: the data set holds them in memory.
            QVector<QVector<QVariant>> rows;
            connection.RunInTransaction([&](TFbTransaction& transaction) {
                TFbStatement statement(connection.Database(), transaction);
                statement.Prepare(select);
                statement.Execute();
                QVector<QVariant> row;
                while (statement.Fetch()) {
                    statement.TakeRow(row);
                    // Moving the row and then assigning a fresh vector leaves row empty and
                    // defined for the next TakeRow.
                    rows.append(std::move(row));
                    row = QVector<QVariant>();
                }
            }, true);
            plainRows = rows.size();
        }
        const qint64 fetchNs = timer.nsecsElapsed();
        dataSet.Close();
        if (plainRows != kRows)
            std::fprintf(stderr, "plain loop read %lld rows\n", plainRows);

        // Inserts: the data set's apply (one transaction) against a prepared INSERT loop.
        TKxDataSet inserts;
        inserts.Name = QStringLiteral("QINSERT");
        inserts.SetConnection(&connection);
        // Keys here are all positive, so this opens an empty result that still carries BENCH's
        // fields for Append to fill.
        inserts.SetCommandText(QStringLiteral("SELECT * FROM BENCH WHERE PK_BENCH = -1"));
        inserts.Open();
        timer.restart();
        // Controls are disabled only around the appends, so the in-memory append+post time is
        // measured without them.
        inserts.DisableControls();
        for (int key = 200001; key < 200001 + kInserts; ++key) {
            const QVariantList values = RowValues(key);
            inserts.Append();
            for (int i = 0; i < values.size(); ++i)
                inserts.Fields(i)->SetValue(values[i]);
            inserts.Post();
        }
        inserts.EnableControls();
        const qint64 appendNs = timer.nsecsElapsed();
        timer.restart();
        // The apply is timed apart from the appends, so the dataset/apply figure compares only
        // database work with the plain loop.
        inserts.ApplyChanges();
        const qint64 applyNs = timer.nsecsElapsed();

        timer.restart();
        // Keys from 300001 keep these rows apart from the data set's 200001 range, so each range
        // can be counted on its own.
        InsertPlain(connection, 300001, kInserts);
        const qint64 insertNs = timer.nsecsElapsed();

        std::printf("\n");
        const auto inseridas = [&](int first) {
            // The count comes back as text, which is why it is compared with
            // QString::number(kInserts).
            return KxBench::Texto(connection, QStringLiteral("SELECT COUNT(*) FROM BENCH WHERE PK_BENCH BETWEEN %1 AND %2")
                                                  .arg(first)
                                                  .arg(first + kInserts - 1));
        };
        // Both inserts wrote every row under their own keys.
        const bool mesmasInseridas =
            inseridas(200001) == QString::number(kInserts) && inseridas(300001) == QString::number(kInserts);
        // The open check requires both readers to have seen all kRows rows.
        Report("dataset/open", "open 100,000 rows", kRows, openNs, fetchNs, dataSetRows == kRows && plainRows == kRows);
        Report("dataset/apply", "apply 10,000 inserts", kInserts, applyNs, insertNs, mesmasInseridas);
        std::printf("%-34s %.1f ms (%.0f rows/s) before the apply\n", "append+post 10,000 rows in memory",
                    appendNs / 1e6, PerSecond(kInserts, appendNs));
        // Growth is divided by kRows to give bytes per row: 50 MB over 100,000 rows is about 524
        // bytes.
        std::printf("%-34s %.1f MB resident growth (%.0f bytes/row)\n", "data set of 100,000 rows",
                    grown / 1048576.0, double(grown) / kRows);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
