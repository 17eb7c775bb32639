// Measures the local postal-code base over 1,000,000 imported CEPs: a look-up
// through TCepHandle (its street, district and municipality) beside the bare
// indexed select of the CEP row, and the load of mdb-export's text by
// TCepImport beside a plain prepared insert loop of the same rows already in
// memory. Both should stay within 2x.
#include "benchcomum.h"
#include "cephandle.h"
#include "cepimport.h"
#include "fbstatement.h"
#include "kxconnection.h"
#include "kxmessagesink.h"
#include "kxvalues.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A measuring run uses 1,000,000 CEPs over 5,570 cities, 2,000 look-ups and five counted rounds.
// The smoke run uses 300 CEPs, 60 cities, 20 look-ups and one round.
const int kCeps = KxBench::Tamanho(1000000, 300);
const int kCidades = KxBench::Tamanho(5570, 60);
const int kLookups = KxBench::Tamanho(2000, 20);
const int kRounds = KxBench::Tamanho(5, 1);

// City i takes the entry at i % 27, so city 1 gets "AL" and city 27 gets "AC".
const char* const kUfs[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                            "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

QString CepDe(int i)
{
    // Codes are 89 apart from 10000000 and zero-padded to eight digits: i = 2 gives 10000178. The
    // largest, i = 999999, gives 98999911, so every code stays unique and eight digits long.
    return QStringLiteral("%1").arg(10000000 + i * 89, 8, 10, QLatin1Char('0'));
}

QString CidadeDe(int i)
{
    return QStringLiteral("Município São José %1").arg(i);
}

struct TLinha {
    QString Cep, Lograd, Ender, Bairro;
    int Cidade;
};

TLinha LinhaDe(int i)
{
    // Builds the same row for a given i every time, so the CSV and the in-memory rows match. The
    // street text contains quotes and accented letters. The district repeats every 900 rows, and
    // the city is i % kCidades + 1, so with 5,570 cities i = 5570 maps back to city 1.
    return {CepDe(i), QStringLiteral("Rua"), QStringLiteral("Doutor Ênio \"Silva\", %1").arg(i),
            QStringLiteral("Bairro %1").arg(i % 900), i % kCidades + 1};
}

// Writes a header line and then one line per row, with text fields quoted. Quotes inside the
// street text are doubled, so it is written as "Doutor Ênio ""Silva"", 7".
void EscreveCsv(const QString& ceps, const QString& cidades)
{
    QFile c(cidades);
    c.open(QIODevice::WriteOnly);
    c.write("CidCod,CidNome,ufSigla\n");
    for (int i = 1; i <= kCidades; ++i)
        c.write(QStringLiteral("%1,\"%2\",\"%3\"\n").arg(i).arg(CidadeDe(i), QLatin1String(kUfs[i % 27])).toUtf8());
    QFile e(ceps);
    e.open(QIODevice::WriteOnly);
    e.write("CepCod,CepLograd,CepEnderLoc,CepBair1,cidcod\n");
    for (int i = 0; i < kCeps; ++i) {
        const TLinha l = LinhaDe(i);
        QString ender = l.Ender;
        ender.replace(QLatin1String("\""), QLatin1String("\"\""));
        e.write(QStringLiteral("\"%1\",\"%2\",\"%3\",\"%4\",%5\n")
                    .arg(l.Cep, l.Lograd, ender, l.Bairro)
                    .arg(l.Cidade)
                    .toUtf8());
    }
}

// The ceiling of the load: the same deletes, rows and record, with the values
// already in memory, through one prepared insert per table.
void CargaDireta(TKxConnection& connection, const std::vector<TLinha>& linhas)
{
    // The deletes, both insert loops and the import record all run in one transaction, using one
    // statement that is prepared again for each step.
    TKxTransacao transacao(&connection);
    TFbTransaction& transaction = *connection.ActiveTransaction();
    TFbStatement s(connection.Database(), transaction);
    s.Prepare(QStringLiteral("DELETE FROM CEP"));
    s.Execute();
    s.Prepare(QStringLiteral("DELETE FROM CIDADE"));
    s.Execute();
    s.Prepare(QStringLiteral("INSERT INTO CIDADE (CidCod, CidNome, ufSigla) VALUES (?, ?, ?)"));
    for (int i = 1; i <= kCidades; ++i) {
        s.SetParam(0, i);
        s.SetParam(1, CidadeDe(i));
        s.SetParam(2, QString::fromLatin1(kUfs[i % 27]));
        s.Execute();
    }
    s.Prepare(QStringLiteral("INSERT INTO CEP (CepCod, CepLograd, CepEnderLoc, CepBair1, cidcod) VALUES (?, ?, ?, ?, ?)"));
    for (const TLinha& l : linhas) {
        s.SetParam(0, l.Cep);
        s.SetParam(1, l.Lograd);
        s.SetParam(2, l.Ender);
        s.SetParam(3, l.Bairro);
        s.SetParam(4, l.Cidade);
        s.Execute();
    }
    // Records the load the same way an import does: a key from the CEPIMPORTACAO generator and the
    // CEP and city counts.
    s.Prepare(QStringLiteral("INSERT INTO CEPIMPORTACAO (PK_CepImportacao, Arquivo, ArquivoData, ImportadoEm, Ceps, "
                             "Cidades) VALUES (?, 'direta', CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, ?, ?)"));
    s.SetParam(0, connection.NextID(QStringLiteral("CEPIMPORTACAO"), false));
    s.SetParam(1, kCeps);
    s.SetParam(2, kCidades);
    s.Execute();
    transacao.Commit();
}

// The ceiling of a look-up: the bare indexed select of the CEP row, in a
// statement and transaction of its own as a caller would run it.
bool SelectDireto(TKxConnection& connection, const QString& cep)
{
    bool found = false;
    connection.RunInTransaction(
        [&](TFbTransaction& transaction) {
            // A new statement is prepared for every look-up, so each call pays the full cost a
            // standalone caller would.
            TFbStatement s(connection.Database(), transaction);
            s.Prepare(QStringLiteral("SELECT * FROM CEP WHERE CepCod = ?"));
            s.SetParam(0, cep);
            s.Execute();
            found = s.Fetch();
            s.CloseCursor();
        },
        true);
    return found;
}

// Sorts a copy and takes the element at size/2; an empty vector gives 0.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The unit arrives padded ("s ") so the printed columns line up, and is trimmed for the KOVA-BENCH
// line. As in the other reports, the verdict depends on the ratio alone.
bool Report(const char* name, const char* what, double ours, double ceiling, const char* unit, bool agree,
            double goal = 2.0)
{
    const double ratio = ceiling > 0 ? ours / ceiling : 0;
    const bool ok = ratio <= goal;
    std::printf("%-32s ours %10.3f %s   ceiling %10.3f %s   ratio %.2fx (goal %.1fx)%s\n", what, ours, unit, ceiling,
                unit, ratio, goal, ok ? "" : " MISSED");
    KxBenchResultado(name, ours, ceiling, QByteArray(unit).trimmed().constData(), TKxBenchMeta::Razao(goal), agree);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    KxRegisterValueTypes();
    TKxScriptedMessageSink sink;
    TKxBenchFolder dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    // (The smoke run copies the test run's template, as the tests do.)
    if (!KxBench::Smoke())
        qputenv("KOVA_TEST_DIR", dir.path().toUtf8());
    bool ok = true;
    try {
        TKxTestDatabase db;
        TKxConnection& connection = *db.Connection();
        QStringList rows;
        // UPDATE OR INSERT keyed on Pk_UF means a state already present in the copied database
        // does not fail as a duplicate.
        for (const char* uf : kUfs)
            rows << QStringLiteral("UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado) VALUES ('%1', '%1') MATCHING (Pk_UF)")
                        .arg(QLatin1String(uf));
        db.Execute(rows);
        // The municipality register: the cities' names, stored in upper case without accents.
        connection.RunInTransaction([&](TFbTransaction& transaction) {
            TFbStatement s(connection.Database(), transaction);
            s.Prepare(QStringLiteral("UPDATE OR INSERT INTO ALLMUNICIPIO (Pk_Municipio, Municipio, Fk_UF) "
                                     "VALUES (?, ?, ?) MATCHING (Pk_Municipio)"));
            // Municipality keys are 100000 + i. The name is upper-cased and only Ã and É are
            // replaced, so city 7 becomes "MUNICÍPIO SAO JOSE 7".
            for (int i = 1; i <= kCidades; ++i) {
                s.SetParam(0, 100000 + i);
                s.SetParam(1, CidadeDe(i).toUpper().replace(QStringLiteral("Ã"), QStringLiteral("A"))
                                  .replace(QStringLiteral("É"), QStringLiteral("E")));
                s.SetParam(2, QString::fromLatin1(kUfs[i % 27]));
                s.Execute();
            }
        });

        const QString cepsCsv = dir.filePath(QStringLiteral("cep.csv"));
        const QString cidadesCsv = dir.filePath(QStringLiteral("cidade.csv"));
        EscreveCsv(cepsCsv, cidadesCsv);
        // The rows are built before any timer starts, so the direct load's time does not include
        // building them.
        std::vector<TLinha> linhas;
        linhas.reserve(kCeps);
        for (int i = 0; i < kCeps; ++i)
            linhas.push_back(LinhaDe(i));

        QElapsedTimer timer;
        bool importados = false;
        const auto importa = [&] {
            QFile ceps(cepsCsv);
            QFile cidades(cidadesCsv);
            ceps.open(QIODevice::ReadOnly);
            cidades.open(QIODevice::ReadOnly);
            TCepImport import(&connection);
            // The timer starts after the files are opened and TCepImport is built, so only Importa
            // is timed. importados is true only when both the CEP count and the city count match.
            timer.start();
            import.Importa(ceps, cidades, QStringLiteral("KovaCep.mdb"), QDateTime::currentDateTime());
            const double s = timer.nsecsElapsed() / 1e9;
            importados = import.Ceps() == kCeps && import.Cidades() == kCidades;
            if (!importados)
                std::fprintf(stderr, "imported %d CEPs and %d cities\n", import.Ceps(), import.Cidades());
            return s;
        };
        // Each load starts from empty tables whose old rows are already
        // collected, so neither pays for the other's garbage.
        const auto esvazia = [&] {
            db.Execute({QStringLiteral("DELETE FROM CEP"), QStringLiteral("DELETE FROM CIDADE")});
            connection.RunInTransaction([&](TFbTransaction& transaction) {
                TFbStatement s(connection.Database(), transaction);
                // The count is fetched and then discarded; only the read through the table matters
                // here.
                s.Prepare(QStringLiteral("SELECT COUNT(*) FROM CEP"));
                s.Execute();
                s.Fetch();
                s.CloseCursor();
            });
        };
        // The direct load runs first and the import second, each on emptied tables.
        esvazia();
        timer.start();
        CargaDireta(connection, linhas);
        const double direta = timer.nsecsElapsed() / 1e9;
        esvazia();
        const double nossa = importa();
        // Both loads leave every CEP and city: the import counted them.
        ok = Report("cep/load", "load of 1,000,000 CEPs", nossa, direta, "s ", importados) && ok;

        // The fixed seed gives the same look-ups on every run. bounded(kCeps) yields indices 0 to
        // kCeps-1, so every code looked up exists.
        QRandomGenerator random(42);
        QStringList ceps;
        for (int i = 0; i < kLookups; ++i)
            ceps << CepDe(int(random.bounded(kCeps)));
        std::vector<double> handle, bare;
        int found = 0;
        // Round -1 is an uncounted warm-up. Times are in microseconds per look-up: nanoseconds
        // divided by 1e3 and then by kLookups.
        for (int round = -1; round < kRounds; ++round) {
            timer.start();
            for (const QString& cep : ceps) {
                TCepHandle h(cep, &connection);
                // A look-up counts as found when it yields a municipality. Hits from both sides
                // are counted in every round, the warm-up included.
                found += h.Municipio() != 0 ? 1 : 0;
            }
            const double ours = timer.nsecsElapsed() / 1e3 / kLookups;
            timer.start();
            for (const QString& cep : ceps)
                found += SelectDireto(connection, cep) ? 1 : 0;
            const double ceiling = timer.nsecsElapsed() / 1e3 / kLookups;
            if (round >= 0) {
                handle.push_back(ours);
                bare.push_back(ceiling);
            }
        }
        // The expected total is 2 × kLookups × (kRounds + 1): 2 × 2,000 × 6 = 24,000 in a
        // measuring run.
        if (found != 2 * kLookups * (kRounds + 1))
            std::fprintf(stderr, "found %d of %d\n", found, 2 * kLookups * (kRounds + 1));
        ok = Report("cep/lookup", "look-up of one CEP", Median(handle), Median(bare), "us",
                    found == 2 * kLookups * (kRounds + 1)) && ok;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    // Exit code 2 means a goal was missed and 1 means an exception stopped the run.
    return ok ? 0 : 2;
}
