// A cost posting after the last row of its product takes only that row; any
// other posting (back-dated, after a deletion) takes the product's lock row
// and the rows it values again. Whichever way the two meet, the second waits
// for the first and then values from its rows, so the history reads as if
// they had run one after the other.
#include "kxconnection.h"
#include "kxexception.h"
#include "retentativa.h"
#include "testdatabase.h"
#include "kxsql.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Day 10: 10 units bought at 5,00.
const QStringList kCadastros{
    "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('P-1', 'PARAFUSO')",
    "EXECUTE PROCEDURE SP_PRECOMEDIO ('PERM', '2026-03-10', 1, NULL, NULL, NULL, 'P-1', 'CO', 10, NULL, 5, NULL)",
};

// 10 units bought on `dia` at `preco`; dia 0 deletes the day-10 row instead
// (a cancelled note).
void Posta(TKxConnection* conexao, int dia, int preco)
{
    if (dia == 0) {
        kxsql::Exec(conexao, QStringLiteral("DELETE FROM FATPRECOMEDIO WHERE DATA = '2026-03-10'"));
        return;
    }
    kxsql::Exec(conexao,
                QStringLiteral("EXECUTE PROCEDURE SP_PRECOMEDIO ('PERM', :DATA, 1, NULL, NULL, NULL, 'P-1', 'CO', 10, "
                               "NULL, :PRECO, NULL)"),
                {{QStringLiteral("DATA"), QDate(2026, 3, dia)}, {QStringLiteral("PRECO"), preco}});
}

// day:quantity/value/unit of each row, in order.
QString Historico(TKxConnection* conexao)
{
    QStringList partes;
    for (const kxsql::TRow& linha : kxsql::Select(
             conexao, QStringLiteral("SELECT EXTRACT(DAY FROM DATA), CAST(QTDETOTAL AS VARCHAR(30)), "
                                     "CAST(CUSTOMEDIOTOTAL AS VARCHAR(30)), CAST(CUSTOMEDIOUNIT AS VARCHAR(30)) "
                                     "FROM FATPRECOMEDIO WHERE FK_PRODUTO = 'P-1' ORDER BY DATA, PK_PRECOMEDIO")))
        partes << linha[0].toString() + QLatin1Char(':') + linha[1].toString() + QLatin1Char('/') +
                      linha[2].toString() + QLatin1Char('/') + linha[3].toString();
    return partes.join(QLatin1Char(' '));
}

struct CasoCusto {
    const char* nome;
    int diaPrimeira;   // left open while the second runs
    int precoPrimeira;
    int diaSegunda;    // retried whole on an update conflict
    int precoSegunda;
    const char* historico;
};

class CustoConcorrente : public ::testing::TestWithParam<CasoCusto> {};

TEST_P(CustoConcorrente, TheSecondWaitsAndValuesFromTheFirst)
{
    const CasoCusto& caso = GetParam();
    TKxTestDatabase db;
    db.Execute(kCadastros);
    TKxConnection* primeira = db.NewConnection();
    TKxConnection* segunda = db.NewConnection();

    primeira->StartTransaction();
    Posta(primeira, caso.diaPrimeira, caso.precoPrimeira);
    std::atomic<bool> terminou{false};
    QString erro;
    std::thread outra([&] {
        erro = PostaComRetentativa(segunda, [&] { Posta(segunda, caso.diaSegunda, caso.precoSegunda); });
        terminou = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(terminou) << "the second posting did not wait for the first";
    primeira->Commit();
    outra.join();
    EXPECT_TRUE(erro.isEmpty()) << qPrintable(erro);
    EXPECT_EQ(Historico(db.Connection()).toStdString(), caso.historico);
}

INSTANTIATE_TEST_SUITE_P(
    Postagens, CustoConcorrente,
    ::testing::Values(
        // Both after the last row: the second values from the first's row.
        CasoCusto{"DuasDepoisDaUltima", 11, 8, 12, 11, "10:10.000000/50.0000/5.000000 "
                  "11:20.000000/130.0000/6.500000 12:30.000000/240.0000/8.000000"},
        // A back-dated posting meets one after the last row, either way round.
        CasoCusto{"RetroativaDepoisDeUmaNoFim", 11, 8, 9, 2, "9:10.000000/20.0000/2.000000 "
                  "10:20.000000/70.0000/3.500000 11:30.000000/150.0000/5.000000"},
        CasoCusto{"NoFimDepoisDeUmaRetroativa", 9, 2, 11, 8, "9:10.000000/20.0000/2.000000 "
                  "10:20.000000/70.0000/3.500000 11:30.000000/150.0000/5.000000"},
        // Two back-dated postings: each values the rows after it again.
        CasoCusto{"DuasRetroativas", 9, 2, 8, 4, "8:10.000000/40.0000/4.000000 "
                  "9:20.000000/60.0000/3.000000 10:30.000000/110.0000/3.666667"},
        // The last row is being deleted: the posting after it waits, then
        // values from what is left (nothing), not from the deleted row.
        CasoCusto{"DepoisDeUmaExclusaoEmCurso", 0, 0, 11, 8, "11:10.000000/80.0000/8.000000"}),
    [](const ::testing::TestParamInfo<CasoCusto>& info) { return std::string(info.param.nome); });

} // namespace
