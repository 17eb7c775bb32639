// The tax-situation tables a new database is created with hold the official
// codes and descriptions.
#include "kxsql.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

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

} // namespace

TEST(SituacoesTributarias, EveryOfficialCodeIsThere)
{
    TKxTestDatabase db;
    const struct {
        const char* tabela;
        const char* codigos;
    } casos[] = {
        {"SELECT LIST(PK_SITTRIBUTARIA, ',') FROM (SELECT PK_SITTRIBUTARIA FROM FATSITTRIBUTARIA ORDER BY 1)",
         "000,002,010,015,020,030,040,041,050,051,053,060,061,070,090"},
        {"SELECT LIST(PK_CSOSN, ',') FROM (SELECT PK_CSOSN FROM CSOSN ORDER BY 1)", "101,102,103,201,202,203,300,400,500,900"},
        {"SELECT LIST(PK_SITTRIBIPI, ',') FROM (SELECT PK_SITTRIBIPI FROM SITTRIBIPI ORDER BY 1)",
         "00,01,02,03,04,05,49,50,51,52,53,54,55,99"},
        {"SELECT LIST(PK_SITTRIBPIS, ',') FROM (SELECT PK_SITTRIBPIS FROM SITTRIBPIS ORDER BY 1)",
         "01,02,03,04,05,06,07,08,09,49,50,51,52,53,54,55,56,60,61,62,63,64,65,66,67,70,71,72,73,74,75,98,99"},
        {"SELECT LIST(PK_SITTRIBCOFINS, ',') FROM (SELECT PK_SITTRIBCOFINS FROM SITTRIBCOFINS ORDER BY 1)",
         "01,02,03,04,05,06,07,08,09,49,50,51,52,53,54,55,56,60,61,62,63,64,65,66,67,70,71,72,73,74,75,98,99"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.tabela);
        EXPECT_EQ(Texto(db, QString::fromLatin1(caso.tabela)), QString::fromLatin1(caso.codigos));
    }
}

TEST(SituacoesTributarias, DescriptionsAndFlagsOfTheOfficialCodes)
{
    TKxTestDatabase db;
    const struct {
        const char* sql;
        const char* esperado;
    } casos[] = {
        // ICMS: description, then the engine's flags (ICMS, IPI, other values, ST retained, deferred).
        {"SELECT DESCRICAO, CALCICMS, CALCIPI, OUTROSICMS, ICMSSTRET, ICMSDIFERIDO FROM FATSITTRIBUTARIA "
         "WHERE PK_SITTRIBUTARIA = '000'",
         "Tributada integralmente|1|1|0|0|0"},
        {"SELECT DESCRICAO, CALCICMS, CALCIPI, OUTROSICMS, ICMSSTRET, ICMSDIFERIDO FROM FATSITTRIBUTARIA "
         "WHERE PK_SITTRIBUTARIA = '070'",
         "Com redução de base de cálculo e cobrança do ICMS por substituição tributária|1|1|0|0|0"},
        {"SELECT DESCRICAO, CALCICMS, CALCIPI, OUTROSICMS, ICMSSTRET, ICMSDIFERIDO FROM FATSITTRIBUTARIA "
         "WHERE PK_SITTRIBUTARIA = '040'",
         "Isenta|0|0|0|0|0"},
        {"SELECT DESCRICAO, CALCICMS, CALCIPI, OUTROSICMS, ICMSSTRET, ICMSDIFERIDO FROM FATSITTRIBUTARIA "
         "WHERE PK_SITTRIBUTARIA = '051'",
         "Diferimento|1|1|0|0|1"},
        {"SELECT DESCRICAO, CALCICMS, CALCIPI, OUTROSICMS, ICMSSTRET, ICMSDIFERIDO FROM FATSITTRIBUTARIA "
         "WHERE PK_SITTRIBUTARIA = '060'",
         "ICMS cobrado anteriormente por substituição tributária|0|0|1|1|0"},
        {"SELECT DESCRICAO FROM FATSITTRIBUTARIA WHERE PK_SITTRIBUTARIA = '061'",
         "Tributação monofásica sobre combustíveis cobrada anteriormente"},
        {"SELECT DESCRICAO FROM CSOSN WHERE PK_CSOSN = 102", "Tributada pelo Simples Nacional sem permissão de crédito"},
        {"SELECT DESCRICAO FROM CSOSN WHERE PK_CSOSN = 203",
         "Isenção do ICMS no Simples Nacional para faixa de receita bruta e com cobrança do ICMS por substituição tributária"},
        {"SELECT DESCRICAO FROM CSOSN WHERE PK_CSOSN = 500",
         "ICMS cobrado anteriormente por substituição tributária (substituído) ou por antecipação"},
        {"SELECT DESCRICAO, SENTIDO FROM SITTRIBIPI WHERE PK_SITTRIBIPI = '50'", "Saída Tributada|S"},
        {"SELECT DESCRICAO, SENTIDO FROM SITTRIBIPI WHERE PK_SITTRIBIPI = '00'", "Entrada com Recuperação de Crédito|E"},
        {"SELECT DESCRICAO FROM SITTRIBPIS WHERE PK_SITTRIBPIS = '01'", "Operação Tributável com Alíquota Básica"},
        {"SELECT DESCRICAO FROM SITTRIBCOFINS WHERE PK_SITTRIBCOFINS = '66'",
         "Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno, "
         "e de Exportação"},
        {"SELECT DESCRICAO FROM SITTRIBCOFINS WHERE PK_SITTRIBCOFINS = '99'", "Outras Operações"},
        // Stored as written, without the blanks that would pad them to the longest one.
        {"SELECT (SELECT COUNT(*) FROM FATSITTRIBUTARIA WHERE OCTET_LENGTH(DESCRICAO) <> OCTET_LENGTH(TRIM(DESCRICAO))) "
         "+ (SELECT COUNT(*) FROM CSOSN WHERE OCTET_LENGTH(DESCRICAO) <> OCTET_LENGTH(TRIM(DESCRICAO))) "
         "+ (SELECT COUNT(*) FROM SITTRIBPIS WHERE OCTET_LENGTH(DESCRICAO) <> OCTET_LENGTH(TRIM(DESCRICAO))) "
         "+ (SELECT COUNT(*) FROM SITTRIBCOFINS WHERE OCTET_LENGTH(DESCRICAO) <> OCTET_LENGTH(TRIM(DESCRICAO))) "
         "FROM RDB$DATABASE",
         "0"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.sql);
        EXPECT_EQ(Texto(db, QString::fromLatin1(caso.sql)), QString::fromUtf8(caso.esperado));
    }
}
