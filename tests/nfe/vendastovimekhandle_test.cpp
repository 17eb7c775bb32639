// The integration row of an authorised note: written only for the client
// firm's company, with values that carry blanks or "|" quoted.
#include "vendastovimekhandle.h"

#include "empresa.h"
#include "runtimesession.h"
#include "session.h"
#include "testdatabase.h"
#include "kxsql.h"

#include <gtest/gtest.h>

namespace {

class IntegracaoNotaTest : public ::testing::Test {
protected:
    // Sets company 1's CNPJ and the client firm's CNPJ, then reloads the session's company so the
    // handle sees both. A null firma stores SQL NULL; an empty one stores the empty string.
    void Empresa(const QString& cnpj, const QString& firma)
    {
        m_db.Execute({QStringLiteral("UPDATE ALLEMPRESAS SET CNPJ = '%1' WHERE PK_EMPRESAS = 1").arg(cnpj),
                      firma.isNull() ? QStringLiteral("UPDATE CONFIGGERAL SET CNPJINTEGRACAOCLIENTE = NULL")
                                     : QStringLiteral("UPDATE CONFIGGERAL SET CNPJINTEGRACAOCLIENTE = '%1'").arg(firma)});
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
    }
    // Returns every INTEGRACAO row as a (type, content) pair.
    QVector<kxsql::TRow> Linhas()
    {
        return kxsql::Select(m_db.Connection(), QStringLiteral("SELECT TIPO, CONTEUDO FROM INTEGRACAO"));
    }

    TKxTestDatabase m_db;
};

TEST_F(IntegracaoNotaTest, OnlyTheClientFirmsCompanyWritesARow)
{
    struct TCaso {
        const char* cnpjEmpresa;
        QString firma;
        bool grava;
    };
    // Only the last case writes a row: once the dots, slash and dash are dropped from the
    // company's CNPJ, its digits equal the firm's.
    const TCaso casos[] = {
        {"12.345.678/0001-95", QString(), false},                 // as every installation starts
        {"12.345.678/0001-95", QStringLiteral(""), false},        // set but empty
        {"12.345.678/0001-95", QStringLiteral("99888777000166"), false},
        {"12.345.678/0001-95", QStringLiteral("12345678000195"), true},  // punctuation does not count
    };
    for (const TCaso& caso : casos) {
        m_db.Execute({QStringLiteral("DELETE FROM INTEGRACAO")});
        Empresa(QString::fromLatin1(caso.cnpjEmpresa), caso.firma);
        // The return value tells whether a row was written, and it must agree with the row count
        // checked next.
        EXPECT_EQ(TVendasTovimekHandle::RegistraNotaSaida(501, "1234", "35261212345678000195550010000012341000000017-nfe.xml",
                                                          QDate(2026, 12, 14), "1"),
                  caso.grava)
            << caso.firma.toStdString();
        EXPECT_EQ(Linhas().size(), caso.grava ? 1 : 0) << caso.firma.toStdString();
    }
    // Each case clears the table first, so after the loop only the row from the last case remains.
    const QVector<kxsql::TRow> linhas = Linhas();
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(kxsql::Text(linhas[0][0]), "1");
    // Traced from the call's arguments: the key 501, the number 1234, the series 1, the date as
    // dd/MM/yyyy and the file name are joined by "|". The series is placed before the date even
    // though it is passed last.
    EXPECT_EQ(kxsql::Text(linhas[0][1]), "501|1234|1|14/12/2026|35261212345678000195550010000012341000000017-nfe.xml");
}

// A cancelled note: key, number, cancelling date and series, type "2".
TEST_F(IntegracaoNotaTest, CancelledNoteRow)
{
    Empresa(QStringLiteral("12.345.678/0001-95"), QStringLiteral("99888777000166"));
    // With a different firm the call returns false and writes nothing, so the single row checked
    // below comes from the second call.
    EXPECT_FALSE(TVendasTovimekHandle::RegistraCancelamentoNota(501, "1234", QDate(2026, 12, 15), "1"));
    Empresa(QStringLiteral("12.345.678/0001-95"), QStringLiteral("12345678000195"));
    EXPECT_TRUE(TVendasTovimekHandle::RegistraCancelamentoNota(501, "1234", QDate(2026, 12, 15), "1"));
    const QVector<kxsql::TRow> linhas = Linhas();
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(kxsql::Text(linhas[0][0]), "2");
    EXPECT_EQ(kxsql::Text(linhas[0][1]), "501|1234|1|15/12/2026");
}

TEST(IntegracaoConteudo, ValuesWithBlanksQuotesOrBarsAreQuoted)
{
    // Traced: "A B" has a blank and "x|y" has a bar, so both are quoted. The inner quotes of diz
    // "oi" are doubled. The empty value stays empty between two bars. A tab also triggers quoting.
    // "1" has none of these and is written as it is.
    EXPECT_EQ(TVendasTovimekHandle::Conteudo({"1", "A B", "x|y", "diz \"oi\"", "", "fim\tTab"}),
              "1|\"A B\"|\"x|y\"|\"diz \"\"oi\"\"\"||\"fim\tTab\"");
}

}  // namespace
