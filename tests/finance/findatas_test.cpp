// The next business day of the ledger and the cash flow, over the holiday rows.
#include "findatas.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <QDate>

namespace {

// Rows in key order: the municipal row of 01/05 comes before the national
// one, as a register typed in that order leaves them.
const QStringList kFeriados{
    "INSERT INTO ALLMUNICIPIO (PK_MUNICIPIO, MUNICIPIO) VALUES (10, 'CAMPINAS')",
    "INSERT INTO ALLMUNICIPIO (PK_MUNICIPIO, MUNICIPIO) VALUES (0, 'NENHUM')",
    "INSERT INTO ALLFERIADO (PK_FERIADO, FK_MUNICIPIO, DATA, DESCRICAO) VALUES (1, 10, '2025-05-01', 'MUNICIPAL')",
    "INSERT INTO ALLFERIADO (PK_FERIADO, FK_MUNICIPIO, DATA, DESCRICAO) VALUES (2, NULL, '2025-05-01', 'TRABALHO')",
    "INSERT INTO ALLFERIADO (PK_FERIADO, FK_MUNICIPIO, DATA, DESCRICAO) VALUES (3, NULL, '2025-04-18', 'PAIXAO')",
    "INSERT INTO ALLFERIADO (PK_FERIADO, FK_MUNICIPIO, DATA, DESCRICAO) VALUES (4, 10, '2025-07-14', 'SO MUNICIPAL')",
    "INSERT INTO ALLFERIADO (PK_FERIADO, FK_MUNICIPIO, DATA, DESCRICAO) VALUES (5, NULL, '2025-12-23', 'UM')",
    "INSERT INTO ALLFERIADO (PK_FERIADO, FK_MUNICIPIO, DATA, DESCRICAO) VALUES (6, NULL, '2025-12-24', 'OUTRO')",
    "INSERT INTO ALLFERIADO (PK_FERIADO, FK_MUNICIPIO, DATA, DESCRICAO) VALUES (7, 0, '2025-09-09', 'ZERO')",
};

// prorroga true moves a non-business day forward to the next business day, and false moves it back
// to the previous one.
struct Caso {
    const char* nome;
    bool prorroga;
    QDate data;
    QDate esperada;
};

// Holidays are the rows whose municipality is NULL or 0; a row for municipality 10 alone, as on
// 14/07, is not a holiday. After a holiday the weekend is still skipped, so Friday 18/04 moves to
// Monday 21/04.
TEST(FinDatas, ProximoDiaUtilSkipsNationalHolidaysAndWeekends)
{
    TKxTestDatabase db;
    db.Execute(kFeriados);
    // In 2025, 15/03 is a Saturday, 18/04 a Friday, 01/05 a Thursday, and 09/09 and 23/12 are
    // Tuesdays.
    const Caso casos[] = {
        {"saturday postponed", true, QDate(2025, 3, 15), QDate(2025, 3, 17)},
        {"sunday brought forward", false, QDate(2025, 3, 16), QDate(2025, 3, 14)},
        {"plain weekday", true, QDate(2025, 3, 12), QDate(2025, 3, 12)},
        {"friday holiday brought forward", false, QDate(2025, 4, 18), QDate(2025, 4, 17)},
        {"friday holiday postponed over the weekend", true, QDate(2025, 4, 18), QDate(2025, 4, 21)},
        {"only a municipal row", true, QDate(2025, 7, 14), QDate(2025, 7, 14)},
        {"national row listed after a municipal one", true, QDate(2025, 5, 1), QDate(2025, 5, 2)},
        {"municipality 0 reads as none", false, QDate(2025, 9, 9), QDate(2025, 9, 8)},
        {"the day after a holiday is not tested again", true, QDate(2025, 12, 23), QDate(2025, 12, 24)},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(TFinDatas::ProximoDiaUtil(caso.prorroga, 10, caso.data), caso.esperada);
        // The municipality argument changes nothing.
        EXPECT_EQ(TFinDatas::ProximoDiaUtil(caso.prorroga, 0, caso.data), caso.esperada);
    }
}

} // namespace
