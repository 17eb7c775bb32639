// Measures the closing of a stock count on a fresh database on the disk
// (forced writes on): 2,000 products at one place, each counted with a
// difference from its balance, closed in one transaction (movements, cost
// postings, the items' movement keys, the count's status). Beside it, plain
// prepared statements write the same movement rows, call the same cost
// procedure once per row and set the items' keys of a twin count, in one
// transaction. Both times and their ratio are printed (aim: within 2x).
#include "benchcomum.h"
#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxconnection.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxvalues.h"

#include "contagemestoquehandle.h"
#include "empresa.h"
#include "movestoquedao.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

namespace {

// Products per side: side C goes to count 1 and side D to count 2, so with 2,000 per side there
// are 4,000 products, opening movements and count items.
const int kProdutos = KxBench::Tamanho(2000, 6);

// The side letter, then n + 1 padded to four digits: Produto('C', 0) is "C0001" and Produto('D',
// 41) is "D0042".
QString Produto(char lado, int n)
{
    return QStringLiteral("%1%2").arg(QLatin1Char(lado)).arg(n + 1, 4, 10, QLatin1Char('0'));
}

// Products of both sides with 10 in stock at cost 2, and counts 1 (closed by
// the handle) and 2 (by the plain statements), each item counted 12 or 8.
void Cadastros(TKxConnection& connection)
{
    kxsql::Exec(&connection, "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'L', 1)");
    kxsql::Exec(&connection, "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (1, 'INV', 1)");
    kxsql::Exec(&connection, "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, "
                             "TIPOLANCAMENTO, TIPOBAIXA) VALUES (1, 1, 1, 'E', 'N')");
    // The counts, products, movements, cost postings and items below are committed together at the
    // end of the function.
    TKxTransacao transacao(&connection);
    for (int contagem : {1, 2})
        kxsql::Exec(&connection,
                    "INSERT INTO CONTAGEMESTOQUE (PK_CONTAGEMESTOQUE, DESCRICAO, FK_OPERFISICA, STATUS, DATAGERACAO) "
                    "VALUES (:C, 'BENCH', 1, 4, CURRENT_TIMESTAMP)",
                    {{"C", contagem}});
    // One counter across both sides keys the opening movements and the items: side C gets
    // 1..kProdutos and side D gets kProdutos+1..2*kProdutos, which Direta relies on.
    int movimento = 0;
    for (char lado : {'C', 'D'}) {
        for (int n = 0; n < kProdutos; ++n) {
            const QString produto = Produto(lado, n);
            kxsql::Exec(&connection,
                        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES (:P, :P, 'UN')",
                        {{"P", produto}});
            ++movimento;
            kxsql::Exec(&connection,
                        "INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_LOCALESTOQUE, FK_PRODUTO, DATA, QUANTENTRADA, "
                        "TIPOLANCAMENTO, VLRUNITPRODUTO) VALUES (:K, 1, :P, '2026-01-02 08:00:00', 10, 'E', 2)",
                        {{"K", movimento}, {"P", produto}});
            // Cost posting of that opening entry, with the same quantity 10, value 2 and movement
            // key.
            TMovEstoqueDAO::ExecutaPrecoMedio(1, 0, QDate(2026, 1, 2), 0, 0, produto, QStringLiteral("CO"),
                                              TKxDecimal(10, 0), TKxDecimal(2, 0), movimento);
            // Even n is counted 12 and odd n is counted 8. Each item is therefore 2 off its
            // balance of 10, and Direta writes that 2 in or out.
            const int contado = n % 2 == 0 ? 12 : 8;
            kxsql::Exec(&connection,
                        "INSERT INTO CONTAGEMESTOQUEITEM (PK_CONTAGEMESTOQUEITEM, FK_CONTAGEMESTOQUE, FK_PRODUTO, "
                        "CONTAGEM1, CONTAGEM2, CONTAGEM3, INVALIDO1, INVALIDO2, INVALIDO3) "
                        "VALUES (:K, :C, :P, :Q, :Q, :Q, '1', '0', '1')",
                        {{"K", movimento}, {"C", lado == 'C' ? 1 : 2}, {"P", produto}, {"Q", contado}});
        }
    }
    // Keys up to 2*kProdutos were given by hand above. Restarting at 100000 keeps keys drawn from
    // the sequence later clear of them.
    kxsql::Exec(&connection, "ALTER SEQUENCE FATMOVESTOQUE RESTART WITH 100000");
    transacao.Commit();
}

// The same rows through prepared statements, in one transaction.
double Direta(TKxConnection& connection)
{
    // All three statements share one transaction and are prepared before the timer starts, so
    // preparing is not measured.
    TFbDatabase& banco = connection.Database();
    TFbTransaction transacao(banco);
    TFbStatement movimento(banco, transacao);
    TFbStatement custo(banco, transacao);
    TFbStatement item(banco, transacao);
    // DOCUMENTO '2' marks the rows of count 2; main compares them with the rows of DOCUMENTO '1'.
    movimento.Prepare(QStringLiteral(
        "INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_LOCALESTOQUE, FK_PRODUTO, FK_UNIDADEFISICA, DATA, QUANTENTRADA, "
        "QUANTSAIDA, TIPOLANCAMENTO, VLRUNITPRODUTO, DOCUMENTO, DESCRICAO) VALUES (?, 1, ?, 'UN', ?, ?, ?, ?, ?, '2', "
        "'Inventário Contábil 2')"));
    custo.Prepare(QStringLiteral("EXECUTE PROCEDURE SP_PRECOMEDIO('PERM', ?, 1, NULL, 0, 0, ?, ?, ?, NULL, ?, ?)"));
    item.Prepare(QStringLiteral("UPDATE CONTAGEMESTOQUEITEM SET FK_MOVESTQ = ? WHERE PK_CONTAGEMESTOQUEITEM = ?"));
    QElapsedTimer timer;
    timer.start();
    // The start, every row and the commit fall inside the timed span.
    transacao.Start();
    // Today at midnight: the movement's date, and through its date part the cost posting's date.
    const QDateTime agora(QDate::currentDate(), QTime(0, 0));
    for (int n = 0; n < kProdutos; ++n) {
        const QString produto = Produto('D', n);
        // n = 0 (D0001, counted 12) gives an entry of 2 as 'E', posted as 'CO'; n = 1 (D0002,
        // counted 8) gives an exit of 2 as 'S', posted as 'VE'.
        const bool entra = n % 2 == 0;
        // Fixed keys from 900000, shared by the movement, its cost posting and the item.
        const int chave = 900000 + n;
        movimento.SetParam(0, chave);
        movimento.SetParam(1, produto);
        movimento.SetParam(2, agora);
        movimento.SetParam(3, QVariant::fromValue(TKxDecimal(entra ? 2 : 0, 0)));
        movimento.SetParam(4, QVariant::fromValue(TKxDecimal(entra ? 0 : 2, 0)));
        movimento.SetParam(5, entra ? QStringLiteral("E") : QStringLiteral("S"));
        movimento.SetParam(6, QVariant::fromValue(TKxDecimal(2, 0)));
        movimento.Execute();
        custo.SetParam(0, agora.date());
        custo.SetParam(1, produto);
        custo.SetParam(2, entra ? QStringLiteral("CO") : QStringLiteral("VE"));
        custo.SetParam(3, QVariant::fromValue(TKxDecimal(2, 0)));
        custo.SetParam(4, QVariant::fromValue(TKxDecimal(2, 0)));
        custo.SetParam(5, chave);
        custo.Execute();
        item.SetParam(0, chave);
        // D-side item key from the counter in Cadastros: with kProdutos 2000, n = 0 is item 2001
        // and n = 1999 is item 4000.
        item.SetParam(1, kProdutos + n + 1);
        item.Execute();
    }
    transacao.Commit();
    return timer.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
    TKxDiskBench bench(argc, argv);
    if (!bench.FolderReady())
        return 1;
    TKxScriptedMessageSink& sink = bench.Sink();
    try {
        QElapsedTimer timer;
        timer.start();
        TKxBenchDatabase banco(bench.Folder(), QStringLiteral("contagem.fdb"));
        TKxConnection& connection = banco.Connection();
        // Session state is set before any posting: database ids loaded, company 1, and its
        // commercial preferences row 1.
        TKxConnection::LoadDatabaseIds();
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        Cadastros(connection);
        std::printf("database created in %.1f s\n", timer.elapsed() / 1000.0);

        // A yes is scripted before the closing, for a question it may raise through the sink.
        sink.Answer(IDYES);
        timer.restart();
        // Count 1 is timed alone; Direta then times the rows of count 2 on its own timer.
        TContagemEstoqueHandle::FinalizarContagem(1);
        const double fechamento = timer.nsecsElapsed() / 1e9;
        const double direta = Direta(connection);
        const auto contagem = kxsql::Select(&connection, "SELECT COUNT(*) FROM FATMOVESTOQUE WHERE DOCUMENTO = '1'");
        std::printf("count of %d products closed: %.3f s (%s movements)\n", kProdutos, fechamento,
                    qPrintable(kxsql::Text(contagem.first()[0])));
        std::printf("plain prepared statements, same rows: %.3f s\n", direta);
        std::printf("ratio: %.2fx (aim: within 2x)\n", fechamento / direta);
        // Count 1 closed by the handle, count 2 by the plain statements: the same movements.
        const auto movimentos = [&](const char* documento) {
            // Count/entries/exits per document. For 2,000 products the plain side gives 2,000
            // rows, with 1,000 entries and 1,000 exits of 2 each, so 2000/2000/2000 in the
            // database's number format.
            return KxBench::Texto(connection, QStringLiteral("SELECT COUNT(*) || '/' || SUM(QUANTENTRADA) || '/' || "
                                                             "SUM(QUANTSAIDA) FROM FATMOVESTOQUE WHERE DOCUMENTO = '%1'")
                                                  .arg(QLatin1String(documento)));
        };
        const QString nossos = movimentos("1");
        const QString deles = movimentos("2");
        std::printf("movements, quantities in and out: %s (handle), %s (plain)\n", qPrintable(nossos), qPrintable(deles));
        // Reported with a ratio aim of 2 and whether the two strings match; a false result ends
        // the program with 1.
        if (!KxBenchResultado("contagem", fechamento, direta, "s", TKxBenchMeta::Razao(2), nossos == deles))
            return 1;
    } catch (const std::exception& erro) {
        // Any std::exception in setup or measuring is printed and ends the program with 1.
        std::fprintf(stderr, "failed: %s\n", erro.what());
        return 1;
    }
    return 0;
}
