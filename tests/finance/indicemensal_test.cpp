// The monthly table of an index: one row per month with its largest value and
// the compound accumulation from the first month loaded.
#include "indicehandle.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace indicemensal_test {

class IndiceMensal : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO, VLRMENSAL) VALUES ('IPC', 'INFLACAO', '1')",
            "INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) VALUES (901, 'IPC', '2026-01-01', 1)",
            "INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) VALUES (902, 'IPC', '2026-02-01', 1)",
            "INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) VALUES (903, 'IPC', '2026-03-01', 1)",
            // April holds two values: only the larger counts.
            "INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) VALUES (904, 'IPC', '2026-04-05', 0.5)",
            "INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) VALUES (905, 'IPC', '2026-04-20', 2)",
        });
    }

    // "Indice Periodo Valor Acumulado" per row.
    QStringList Linhas(const TIndiceHandle& handle) const
    {
        QStringList linhas;
        TKxDataSet* tabela = handle.Tabela();
        for (tabela->First(); !tabela->Eof(); tabela->Next())
            linhas << QStringLiteral("%1 %2 %3 %4")
                          .arg(tabela->FieldByName(QStringLiteral("Indice"))->AsString(),
                               tabela->FieldByName(QStringLiteral("Periodo"))->AsString())
                          .arg(tabela->FieldByName(QStringLiteral("Valor"))->AsFloat())
                          .arg(tabela->FieldByName(QStringLiteral("Acumulado"))->AsFloat());
        return linhas;
    }

    TKxTestDatabase m_db;
};

TEST_F(IndiceMensal, AcumulaMesAMesComOMaiorValorDoMes)
{
    TIndiceHandle handle;
    handle.CarregaValores(QStringLiteral("IPC"), QDate(2026, 1, 15), QDate(2026, 5, 1));
    EXPECT_EQ(Linhas(handle), (QStringList{"IPC 01/2026 1 1", "IPC 02/2026 1 2.01", "IPC 03/2026 1 3.0301",
                                           "IPC 04/2026 2 5.0907"}));
}

TEST_F(IndiceMensal, CarregarDuasVezesAcrescentaDuasVezes)
{
    TIndiceHandle handle;
    handle.CarregaValores(QStringLiteral("IPC"), QDate(2026, 2, 1), QDate(2026, 3, 1));
    handle.CarregaValores(QStringLiteral("IPC"), QDate(2026, 2, 1), QDate(2026, 3, 1));
    EXPECT_EQ(Linhas(handle), (QStringList{"IPC 02/2026 1 1", "IPC 03/2026 1 2.01", "IPC 02/2026 1 1",
                                           "IPC 03/2026 1 2.01"}));
}

// The report empties the table before each computation: coming back to its
// values page lists every month once; 1 then 2 accumulate to 1 and 3,02.
TEST_F(IndiceMensal, LimparAntesDeCarregarDeNovoListaCadaMesUmaVez)
{
    m_db.Execute({"INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) VALUES (906, 'IPC', '2026-05-01', 1)",
                  "INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) VALUES (907, 'IPC', '2026-06-01', 2)"});
    TIndiceHandle handle;
    handle.CarregaValores(QStringLiteral("IPC"), QDate(2026, 5, 1), QDate(2026, 6, 1));
    handle.Limpa();
    handle.CarregaValores(QStringLiteral("IPC"), QDate(2026, 5, 1), QDate(2026, 6, 1));
    EXPECT_EQ(Linhas(handle), (QStringList{"IPC 05/2026 1 1", "IPC 06/2026 2 3.02"}));
}

}  // namespace indicemensal_test
