// The statements of a note's commission forecasts and the look-up of a
// salesman's seller record.
#include "comissaodao.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "runtimesession.h"
#include "testdatabase.h"
#include "kxsql.h"

#include <gtest/gtest.h>

// Forecasts 101 and 102 of note 500, forecast 103 of note 501.
class ComissaoDAOTest : public ::testing::Test {
protected:
    // Two forecasts are linked to note 500 and one to note 501, so the deletion test can show that
    // the forecast of the other note stays.
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO FATCOMISSAO (PK_COMISSAO, VALORCREDITO) VALUES (101, 10)",
            "INSERT INTO FATCOMISSAO (PK_COMISSAO, VALORCREDITO) VALUES (102, 20)",
            "INSERT INTO FATCOMISSAO (PK_COMISSAO, VALORCREDITO) VALUES (103, 30)",
            "INSERT INTO PEDIDONOTACOMISSAOLINK (PK_PEDIDONOTACOMISSAOLINK, FK_COMISSAO, FK_PEDIDONOTA) "
            "VALUES (91, 101, 500)",
            "INSERT INTO PEDIDONOTACOMISSAOLINK (PK_PEDIDONOTACOMISSAOLINK, FK_COMISSAO, FK_PEDIDONOTA) "
            "VALUES (92, 102, 500)",
            "INSERT INTO PEDIDONOTACOMISSAOLINK (PK_PEDIDONOTACOMISSAOLINK, FK_COMISSAO, FK_PEDIDONOTA) "
            "VALUES (93, 103, 501)",
        });
    }

    // Each row becomes "first/second" and rows are joined by one space, so a whole result compares
    // as a single string, in the order the select returns it.
    QString Lista(const QString& sql)
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), sql))
            linhas << kxsql::Text(linha[0]) + QLatin1Char('/') + kxsql::Text(linha[1]);
        return linhas.join(QLatin1Char(' '));
    }

    // Each test gets its own fixture object, so the rows inserted here are fresh for every test.
    TKxTestDatabase m_db;
};

TEST_F(ComissaoDAOTest, ApagaSoAsPrevisoesEOsLinksDaNota)
{
    // Only forecast 103 and its link to note 501 may remain, which shows that both the forecasts
    // of note 500 and their link rows were removed; VALORCREDITO reads back with two decimals, as
    // "30.00".
    TComissaoDAO::ApagaComissoesNota(500);
    EXPECT_EQ(Lista(QStringLiteral("SELECT PK_COMISSAO, VALORCREDITO FROM FATCOMISSAO")), QStringLiteral("103/30.00"));
    EXPECT_EQ(Lista(QStringLiteral("SELECT FK_COMISSAO, FK_PEDIDONOTA FROM PEDIDONOTACOMISSAOLINK")),
              QStringLiteral("103/501"));
}

TEST_F(ComissaoDAOTest, NovasPrevisoesGanhamUmLinkCada)
{
    // Note 502 has no forecasts, so the read gives an empty dataset that still accepts appends.
    std::unique_ptr<TKxDataSet> previsoes = TComissaoDAO::GetFatComissaoNota(502);
    EXPECT_TRUE(previsoes->IsEmpty());
    for (int valor : {40, 50}) {
        previsoes->Append();
        previsoes->FieldByName(QStringLiteral("VALORCREDITO"))->SetAsInteger(valor);
        previsoes->Post();
    }
    {
        // The applied forecasts and their links are written under one transaction, so they commit
        // together.
        TKxTransacao transacao(m_db.Connection());
        previsoes->ApplyChanges();
        TComissaoDAO::GravaLinksNota(previsoes.get(), 502);
        transacao.Commit();
    }
    std::unique_ptr<TKxDataSet> lidas = TComissaoDAO::GetFatComissaoNota(502);
    // Reading again finds both forecasts, and a count of 1 for each value shows that each forecast
    // got exactly one link to note 502.
    EXPECT_EQ(lidas->RecordCount(), 2);
    EXPECT_EQ(Lista(QStringLiteral("SELECT F.VALORCREDITO, COUNT(*) FROM PEDIDONOTACOMISSAOLINK L "
                                   "JOIN FATCOMISSAO F ON F.PK_COMISSAO = L.FK_COMISSAO WHERE L.FK_PEDIDONOTA = 502 "
                                   "GROUP BY F.VALORCREDITO")),
              QStringLiteral("40.00/1 50.00/1"));
}

TEST_F(ComissaoDAOTest, RegistroDoVendedor)
{
    m_db.Execute({"INSERT INTO FATCLIFORVEND (PK_CLIFORVEND, FK_CLIFOR) VALUES (77, 300)"});
    // Client 300 has seller record 77, and a client with no record gives 0.
    EXPECT_EQ(TComissaoDAO::GetPkCliForVend(300), 77);
    EXPECT_EQ(TComissaoDAO::GetPkCliForVend(301), 0);
}

TEST(ComissaoDAOContrato, ValoresVaoComoParametros)
{
    // The dates must travel as the DATAINI and DATAFIM parameters, so the year must never appear
    // in the SQL text.
    const TSqlComando todos = TComissaoDAO::SqlComissoesContrato(0, 9, QDate(2026, 1, 1), QDate(2026, 1, 31), false);
    EXPECT_EQ(todos.Params.value(QStringLiteral("DATAINI")).toDate(), QDate(2026, 1, 1));
    EXPECT_EQ(todos.Params.value(QStringLiteral("DATAFIM")).toDate(), QDate(2026, 1, 31));
    EXPECT_TRUE(todos.Params.contains(QStringLiteral("EMPRESA")));
    EXPECT_FALSE(todos.Sql.contains(QStringLiteral("VENDEDORINI")));  // one bound only: no salesman filter
    // With the last argument false the SQL does not name CONTRATOITEMCOBRANCA; the true call below
    // brings it in.
    EXPECT_FALSE(todos.Sql.contains(QStringLiteral("CONTRATOITEMCOBRANCA")));
    EXPECT_FALSE(todos.Sql.contains(QStringLiteral("2026")));

    // Bounds 3 and 9 produce a BETWEEN over bound parameters, and VENDEDORINI carries 3.
    const TSqlComando filtrado = TComissaoDAO::SqlComissoesContrato(3, 9, QDate(2026, 1, 1), QDate(2026, 1, 31), true);
    EXPECT_TRUE(filtrado.Sql.contains(QStringLiteral("BETWEEN :VENDEDORINI AND :VENDEDORFIM")));
    EXPECT_EQ(filtrado.Params.value(QStringLiteral("VENDEDORINI")).toLongLong(), 3);
    EXPECT_TRUE(filtrado.Sql.contains(QStringLiteral("CONTRATOITEMCOBRANCA")));
}
