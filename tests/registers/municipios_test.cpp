/*
 * Checks the municipality table that the schema scripts load into a new test database. It covers
 * the row count, the codes and a sample of rows. It also checks that running the same load script
 * again under another name adds only what is missing and keeps the user's edits. Finally it checks
 * that the schema records the script as applied, so a later pending run does nothing. Texto and
 * Numero flatten query results into comparable values, and CarregaDeNovo looks the script up among
 * TKxSchema::Scripts and applies its text again.
 */
#include "kxschema.h"

#include "kxsql.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

// Name of the loading script among the schema's scripts, used both to find its text and to check
// that it is recorded as applied.
const QString kScriptMunicipios = QStringLiteral("1480_municipios.sql");

// Flattens a whole result into one string: each value trimmed, columns joined by "|", rows by ";",
// so a row with key 1, "São Paulo", "SP" reads "1|São Paulo|SP". A query with no rows gives an
// empty string.
QString Texto(TKxTestDatabase& db, const QString& sql)
{
    QStringList linhas;
    for (const kxsql::TRow& linha : kxsql::Select(db.Connection(), sql, {})) {
        QStringList campos;
        for (const QVariant& valor : linha)
            campos << kxsql::Text(valor).trimmed();
        linhas << campos.join(QLatin1Char('|'));
    }
    return linhas.join(QLatin1Char(';'));
}

// First column of the first row as an integer, or -1 when the query returns no rows, so a missing
// row fails a count comparison instead of indexing an empty vector.
qint64 Numero(TKxTestDatabase& db, const QString& sql)
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(db.Connection(), sql, {});
    return linhas.isEmpty() ? -1 : linhas[0][0].toLongLong();
}

// The municipalities' script run once more, as a later script that loads the
// file again would run it.
void CarregaDeNovo(TKxTestDatabase& db)
{
    for (const TKxSchema::TScript& script : TKxSchema::Scripts()) {
        if (script.Name == kScriptMunicipios) {
            // The same text is applied under a new script name, so it is handled as a script
            // separate from the one already recorded.
            TKxSchema::ApplyScripts(db.Connection()->Database(), {{QStringLiteral("9901_municipios.sql"), script.Text}});
            return;
        }
    }
    // FAIL ends only this helper; the calling test goes on and its later expectations then see the
    // data as it was before.
    FAIL() << "script not carried";
}

} // namespace

TEST(Municipios, ANewDatabaseHasEveryMunicipalityWithItsIbgeCode)
{
    TKxTestDatabase db;
    // A new database must hold 5571 municipalities, and none of them may lack its code.
    EXPECT_EQ(Numero(db, QStringLiteral("SELECT COUNT(*) FROM ALLMUNICIPIO")), 5571);
    EXPECT_EQ(Numero(db, QStringLiteral("SELECT COUNT(*) FROM ALLMUNICIPIO WHERE CODIBGE IS NULL OR CODIBGE = ''")), 0);
    const struct {
        const char* codigo;
        const char* esperado;  // key|name|state|state's name
    } casos[] = {
        // The first company's city keeps its key and gains its code.
        {"3550308", "1|São Paulo|SP|São Paulo"},
        {"3304557", "3304557|Rio de Janeiro|RJ|Rio de Janeiro"},
        {"5300108", "5300108|Brasília|DF|Distrito Federal"},
        {"1100015", "1100015|Alta Floresta D'Oeste|RO|Rondônia"},
        {"3106200", "3106200|Belo Horizonte|MG|Minas Gerais"},
        {"4314902", "4314902|Porto Alegre|RS|Rio Grande do Sul"},
        {"1302603", "1302603|Manaus|AM|Amazonas"},
        {"2927408", "2927408|Salvador|BA|Bahia"},
    };
    // Each code must match exactly one row with these four values; SCOPED_TRACE puts the code into
    // any failure message. Only the São Paulo row keeps key 1, while the others use the code
    // itself as key.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.codigo);
        EXPECT_EQ(Texto(db, QStringLiteral("SELECT M.PK_MUNICIPIO, M.MUNICIPIO, M.FK_UF, M.ESTADO FROM ALLMUNICIPIO M "
                                           "WHERE M.CODIBGE = '%1'")
                                .arg(QString::fromLatin1(caso.codigo))),
                  QString::fromUtf8(caso.esperado));
    }
    // São Paulo in SP appears once, so the load did not add a coded twin beside the row with key
    // 1.
    EXPECT_EQ(Numero(db, QStringLiteral("SELECT COUNT(*) FROM ALLMUNICIPIO WHERE MUNICIPIO = 'São Paulo' AND FK_UF = 'SP'")), 1);
    // The 5571 rows spread over 27 distinct states.
    EXPECT_EQ(Numero(db, QStringLiteral("SELECT COUNT(DISTINCT FK_UF) FROM ALLMUNICIPIO")), 27);
}

TEST(Municipios, LoadingAgainAddsNothingAndKeepsWhatTheUserHas)
{
    TKxTestDatabase db;
    // Three kinds of user data set up before the reload: a coded row turned uncoded and renamed, a
    // code taken over as a hand-given key, and a coded row renamed.
    db.Execute({
        // A municipality the user typed without its code, in capitals.
        QStringLiteral("UPDATE ALLMUNICIPIO SET CODIBGE = NULL, MUNICIPIO = 'CAMPINAS' WHERE CODIBGE = '3509502'"),
        // A key the user gave by hand to a place of his own.
        QStringLiteral("DELETE FROM ALLMUNICIPIO WHERE CODIBGE = '3548500'"),
        QStringLiteral("INSERT INTO ALLMUNICIPIO (PK_MUNICIPIO, MUNICIPIO, FK_UF) VALUES (3548500, 'Minha Vila', 'SP')"),
        // A municipality with its code and a name of the user's.
        QStringLiteral("UPDATE ALLMUNICIPIO SET MUNICIPIO = 'Niterói (RJ)' WHERE CODIBGE = '3303302'"),
    });
    CarregaDeNovo(db);

    // 5571 plus one: the user's place keeps key 3548500, and Santos, whose code that is, comes
    // back under another key. The other two edits add no rows.
    EXPECT_EQ(Numero(db, QStringLiteral("SELECT COUNT(*) FROM ALLMUNICIPIO")), 5572);
    const struct {
        const char* what;
        const char* sql;
        const char* esperado;
    } casos[] = {
        {"the city of the first company is there once", "SELECT PK_MUNICIPIO FROM ALLMUNICIPIO WHERE CODIBGE = '3550308'", "1"},
        {"the typed municipality gained its code, no twin",
         "SELECT PK_MUNICIPIO, MUNICIPIO, CODIBGE FROM ALLMUNICIPIO WHERE FK_UF = 'SP' AND UPPER(MUNICIPIO) = 'CAMPINAS'",
         "3509502|CAMPINAS|3509502"},
        {"the user's place keeps its key", "SELECT MUNICIPIO, CODIBGE FROM ALLMUNICIPIO WHERE PK_MUNICIPIO = 3548500",
         "Minha Vila|"},
        {"the municipality of that code came under another key",
         "SELECT MUNICIPIO FROM ALLMUNICIPIO WHERE CODIBGE = '3548500' AND PK_MUNICIPIO <> 3548500", "Santos"},
        {"a municipality with its code is left as it is", "SELECT MUNICIPIO FROM ALLMUNICIPIO WHERE CODIBGE = '3303302'",
         "Niterói (RJ)"},
    };
    // Each query is flattened by Texto; the trace names the case that fails.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.what);
        EXPECT_EQ(Texto(db, QString::fromUtf8(caso.sql)), QString::fromUtf8(caso.esperado));
    }
}

TEST(Municipios, TheLoadIsNotRepeatedOnTheNextStart)
{
    TKxTestDatabase db;
    TFbDatabase& database = db.Connection()->Database();
    // A new database already lists the municipalities' script among the applied ones.
    EXPECT_TRUE(TKxSchema::AppliedScripts(database).contains(kScriptMunicipios));
    db.Execute({QStringLiteral("DELETE FROM ALLMUNICIPIO WHERE CODIBGE = '3509502'")});
    // With the script recorded, ApplyPending runs nothing (returns 0), so the deleted Campinas row
    // stays deleted: 5571 - 1 = 5570.
    EXPECT_EQ(TKxSchema::ApplyPending(database), 0);
    EXPECT_EQ(Numero(db, QStringLiteral("SELECT COUNT(*) FROM ALLMUNICIPIO")), 5570);
}
