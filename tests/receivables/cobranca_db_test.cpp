#include "cobrancaemailtexto.h"
#include "crec_fixture.h"
#include "crecdao.h"
#include "sqlcomando.h"

namespace {

using crectest::CRecTest;
using crectest::Dec;
using crectest::Titulo;

TEST(CobrancaEmailTexto, OverdueOnlyAfterTheDueDate)
{
    const QDate hoje(2026, 5, 10);
    EXPECT_TRUE(TCobrancaEmailTexto::Vencido(hoje, hoje.addDays(-1)));
    EXPECT_FALSE(TCobrancaEmailTexto::Vencido(hoje, hoje));
    EXPECT_FALSE(TCobrancaEmailTexto::Vencido(hoje, hoje.addDays(1)));
}

TEST(CobrancaEmailTexto, PlaceholdersAreReplacedInAnyCase)
{
    const struct {
        const char* texto;
        const char* esperado;
    } casos[] = {
        {"Prezado <Cliente>, titulo <NumTitulo>", "Prezado 100 - ACME, titulo NF-7"},
        {"<cliente>/<NUMTITULO>/<dtvencto>", "100 - ACME/NF-7/02/04/2026"},
        {"Valor: <VlrTitulo> e <vlrtitulo>", "Valor: 98.765,40 e 98.765,40"},
        {"sem macros", "sem macros"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(TCobrancaEmailTexto::Substitui(QString::fromLatin1(caso.texto), QStringLiteral("100 - ACME"),
                                                 QStringLiteral("NF-7"), QDate(2026, 4, 2), Dec("98765.4")),
                  QString::fromLatin1(caso.esperado));
}

// Titles of client 100: the notices' period and situations, and the overdue list by the server's date.
class CobrancaTest : public CRecTest {
protected:
    QStringList Numeros(const TSqlComando& sql, const char* coluna = "NUMDOCTO")
    {
        QStringList r;
        auto ds = sql.CriaQuery();
        ds->Open();
        for (ds->First(); !ds->Eof(); ds->Next())
            r << ds->FieldByName(QLatin1String("NUMDOCTO"))->AsString().trimmed() + "/" +
                     ds->FieldByName(QLatin1String(coluna))->AsString().trimmed();
        return r;
    }

    void Novo(qint64 chave, const QDate& vencimento, int situacao = 1, int empresa = 1)
    {
        Titulo t;
        t.chave = chave;
        t.numero = QStringLiteral("T%1").arg(chave);
        t.vencimento = vencimento;
        t.situacao = situacao;
        NovoTitulo(t);
        if (empresa != 1)
            kxsql::Exec(C(), "UPDATE FINCREC SET FK_EMPRESAS = :E WHERE PK_CREC = :K", {{"E", empresa}, {"K", chave}});
    }
};

TEST_F(CobrancaTest, NoticesListTheCompanysOpenTitlesOfThePeriodButNotDirectDebit)
{
    m_db.Execute({"INSERT INTO ALLEMPRESAS (PK_EMPRESAS, NOMEEMPRESA, FK_MUNICIPIO, FK_PREFERENCIA, FK_UF) "
                  "VALUES (2, 'FILIAL', 1, 1, 'SP')"});
    Novo(1, QDate(2026, 4, 1));
    Novo(2, QDate(2026, 4, 30));
    Novo(3, QDate(2026, 4, 10), 3);      // settled
    Novo(4, QDate(2026, 4, 10), 1, 2);   // another company
    Novo(5, QDate(2026, 5, 1));          // out of the period
    Novo(6, QDate(2026, 4, 10), 99);
    Novo(7, QDate(2026, 4, 11));
    kxsql::Exec(C(), "UPDATE FINCREC SET FK_TIPOCOBRANCA = 'DA' WHERE PK_CREC = 7");
    // A typed-in quote in a date never reaches the SQL text.
    const TSqlComando sql = TCRecDAO::SqlTitulosNotificacao(1, 0, QDate(2026, 4, 1), QDate(2026, 4, 30));
    EXPECT_FALSE(sql.Sql.contains("2026"));
    EXPECT_EQ(Numeros(sql, "CLI"), (QStringList{"T1/100 - CLIENTE TESTE", "T6/100 - CLIENTE TESTE",
                                                "T2/100 - CLIENTE TESTE"}));
    // By issue date (02/03/2026 for every title).
    EXPECT_EQ(Numeros(TCRecDAO::SqlTitulosNotificacao(1, 2, QDate(2026, 3, 2), QDate(2026, 3, 2))).size(), 4);
}

TEST_F(CobrancaTest, OverdueListCountsDaysByTheServersDate)
{
    const QDate hoje = C()->DATE();
    Novo(1, hoje);
    Novo(2, hoje.addDays(-1));
    Novo(3, QDate(2006, 5, 31));
    Novo(4, QDate(2006, 6, 1));
    Novo(5, hoje.addDays(-3), 3);
    EXPECT_EQ(Numeros(TCRecDAO::SqlTitulosAtraso(1), "ATRASO"),
              (QStringList{"T4/" + QString::number(QDate(2006, 6, 1).daysTo(hoje)), "T2/1"}));
}

} // namespace
