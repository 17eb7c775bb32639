// Measures the commission generation of a month on a fresh database on the
// disk: 5,000 issued notes with one item, one seller share and three titles
// each, per-item mode, so 15,000 commission rows with their title and item
// links.
//
// Measured: TComissoesHandle generating the month and saving it in one
// transaction, commit included. Ceiling, in the same run: the source
// statement read, and the same rows (commission, title link, item link)
// inserted by plain prepared statements in one transaction, keys from one
// reserved block per table, commit included. Goal: within 3x of the ceiling.
#include "benchcomum.h"
#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"

#include "comissoesdao.h"
#include "comissoeshandle.h"
#include "empresa.h"
#include "kxdataset.h"
#include "runtimesession.h"
#include "session.h"

#include <QDate>
#include <QElapsedTimer>

#include <cstdio>

namespace {

const int kNotas = KxBench::Tamanho(5000, 5);
constexpr int kTitulos = 3;
// The month the source statement covers. Emission dates below are kInicio plus n % 28 days, so
// each of them falls on days 1 to 28 of it; note 30, for example, gets 30 % 28 = 2, the third.
const QDate kInicio(2026, 3, 1);
const QDate kFim(2026, 3, 31);

// Prepares a statement on the caller's transaction, binds the values by position in list order and
// executes it. An empty list binds nothing. It never commits, so the caller owns the commit.
void Executa(TKxConnection& connection, TFbTransaction& t, const QString& sql, const QVariantList& valores)
{
    TFbStatement comando(connection.Database(), t);
    comando.Prepare(sql);
    for (int i = 0; i < valores.size(); ++i)
        comando.SetParam(i, valores[i]);
    comando.Execute();
}

// Seeds the source data in one transaction, committed once at the end: one client (100), one
// seller (200, share 3), product P1 and the configuration flag, then the notes.
void Cadastros(TKxConnection& connection)
{
    TFbTransaction t(connection.Database());
    t.Start(false);
    for (const char* sql :
         {"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (100, 'CLIENTE', '1')",
          "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (200, 'VENDEDOR', '1')",
          "INSERT INTO FATCLIFORVEND (PK_CLIFORVEND, FK_CLIFOR, PERCCOMISSAO, PAGTOCOMISSAO) VALUES (20, 200, 3, '2')",
          "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODUTOSERVICO) VALUES ('P1', 'PRODUTO', 'P')",
          "UPDATE CONFIGGERAL SET COMISSAOPORNOTAFISCAL = '0'"})
        Executa(connection, t, QString::fromLatin1(sql), {});
    // Each statement is prepared once and reused for every note: eight executions per note, three
    // of them titles.
    TFbStatement nota(connection.Database(), t), notaBase(connection.Database(), t),
        notaSaida(connection.Database(), t), item(connection.Database(), t), vendedor(connection.Database(), t),
        titulo(connection.Database(), t);
    nota.Prepare(QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_CONDPAGTO, NUMERO, "
                                "TOTALGERAL, TOTALGERALFINANCEIRO, TIPODOCUMENTO) VALUES (?, 1, 100, 1, ?, 900, 900, '1')"));
    notaBase.Prepare(QStringLiteral("INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (?, ?)"));
    notaSaida.Prepare(QStringLiteral("INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS, DATASAIDA) "
                                     "VALUES (?, 2, ?)"));
    item.Prepare(QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, QUANTIDADE, "
                                "VLRUNITARIO, TOTALLIQUIDO) VALUES (?, ?, 'P1', 3, 300, 900)"));
    vendedor.Prepare(QStringLiteral("INSERT INTO ITEMPEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_ITEMPEDIDONOTA, "
                                    "FK_VENDEDOR, PERCCOMISSAO) VALUES (?, ?, 200, 3)"));
    titulo.Prepare(QStringLiteral("INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, FK_ORIGEMDOC, FK_ORIGEMDOCID, "
                                  "NUMDOCTO, DTVENCIMENTO, VALORPARCELA, FK_SITUACAO) VALUES (?, 1, 100, 215, ?, ?, ?, 300, 1)"));
    for (int n = 0; n < kNotas; ++n) {
        // Each note has one item and one seller share, so both reuse the note key as their own key
        // and link to it.
        const qint64 pk = 100000 + n;
        const QDate emissao = kInicio.addDays(n % 28);
        nota.SetParam(0, pk);
        nota.SetParam(1, QString::number(n + 1));
        nota.Execute();
        notaBase.SetParam(0, pk);
        notaBase.SetParam(1, emissao);
        notaBase.Execute();
        notaSaida.SetParam(0, pk);
        notaSaida.SetParam(1, emissao);
        notaSaida.Execute();
        item.SetParam(0, pk);
        item.SetParam(1, pk);
        item.Execute();
        vendedor.SetParam(0, pk);
        vendedor.SetParam(1, pk);
        vendedor.Execute();
        for (int p = 1; p <= kTitulos; ++p) {
            // Title keys are the note key times ten plus the installment, so note 0 gets 1000001
            // to 1000003 and no two notes collide while kTitulos stays below 10.
            titulo.SetParam(0, pk * 10 + p);
            titulo.SetParam(1, pk);
            // Document number is note number slash two-digit installment, as "1/01", "1/02",
            // "1/03".
            titulo.SetParam(2, QStringLiteral("%1/%2").arg(n + 1).arg(p, 2, 10, QLatin1Char('0')));
            // Installments fall due one, two and three months after the emission, each worth 300.
            titulo.SetParam(3, emissao.addMonths(p));
            titulo.Execute();
        }
    }
    t.Commit();
}

// Removes the COMISSAO rows the handle saved, in its own committed transaction, outside the
// timing, before the ceiling inserts its own rows.
void Apaga(TKxConnection& connection)
{
    TFbTransaction t(connection.Database());
    t.Start(false);
    Executa(connection, t, QStringLiteral("DELETE FROM COMISSAO"), {});
    t.Commit();
}

// The ceiling: the source read as it stands and every row written by hand.
int Direto(TKxConnection& connection)
{
    // Reads the statement the DAO builds for company 1, zero for the other two filters, and the
    // month, so the ceiling starts from the same source rows.
    const TSqlComando fonte = TComissoesDAO::SqlItensNotasComissao(1, 0, 0, kInicio, kFim);
    const QVector<kxsql::TRow> linhas = kxsql::Select(&connection, fonte.Sql, fonte.Params);
    // One key block per table, sized to the rows read, is reserved before the transaction starts;
    // `i` walks all three vectors in step with the rows.
    const QVector<qint64> chaves = connection.NextIDs(QStringLiteral("COMISSAO"), linhas.size(), true);
    const QVector<qint64> links = connection.NextIDs(QStringLiteral("COMISSAOLINKCREC"), linhas.size(), true);
    const QVector<qint64> itens = connection.NextIDs(QStringLiteral("COMISSAOITEMNOTALINK"), linhas.size(), true);
    TFbTransaction t(connection.Database());
    t.Start(false);
    TFbStatement comissao(connection.Database(), t), linkCRec(connection.Database(), t), linkItem(connection.Database(), t);
    // Fixed values follow from the seed: base 300 is one title's installment, and 3% of 300 gives
    // the commission of 9.
    comissao.Prepare(QStringLiteral("INSERT INTO COMISSAO (PK_COMISSAO, FK_PRODUTO, FK_EMPRESA, FK_VENDEDOR, REFERENCIA, "
                                    "DATACOBRANCA, VALORCOBRANCA, VALORBASECOMISSAO, PERCCOMISSAO, VALORCOMISSAO, "
                                    "PARCELA, DATAGERACAO, HORAGERACAO) VALUES (?, 'P1', 1, 200, ?, ?, 300, 300, 3, 9, ?, "
                                    "CURRENT_DATE, '10:00')"));
    linkCRec.Prepare(QStringLiteral("INSERT INTO COMISSAOLINKCREC (PK_COMISSAOLINKCREC, FK_COMISSAO, FK_CREC) "
                                    "VALUES (?, ?, ?)"));
    linkItem.Prepare(QStringLiteral("INSERT INTO COMISSAOITEMNOTALINK (PK_COMISSAOITEMNOTALINK, FK_COMISSAO, "
                                    "FK_ITEMPEDIDONOTA) VALUES (?, ?, ?)"));
    int i = 0;
    for (const kxsql::TRow& linha : linhas) {
        comissao.SetParam(0, chaves[i]);
        // Column 0 of the source row, trimmed, becomes the reference text; column 8 is the
        // collection date.
        comissao.SetParam(1, QStringLiteral("P1 NF:%1").arg(kxsql::Text(linha[0]).trimmed()));
        comissao.SetParam(2, linha[8]);
        comissao.SetParam(3, 1);
        comissao.Execute();
        linkCRec.SetParam(0, links[i]);
        linkCRec.SetParam(1, chaves[i]);
        // Column 44 of the source row is written as the title key of the link.
        linkCRec.SetParam(2, linha[44]);
        linkCRec.Execute();
        linkItem.SetParam(0, itens[i]);
        linkItem.SetParam(1, chaves[i]);
        // Column 14 of the source row is written as the item key of the link.
        linkItem.SetParam(2, linha[14]);
        linkItem.Execute();
        ++i;
    }
    t.Commit();
    // Returns the number of rows read and written, which main compares with the handle's count.
    return i;
}

} // namespace

int main(int argc, char** argv)
{
    TKxDiskBench bench(argc, argv);
    // Exits with 1 when the bench folder cannot be used.
    if (!bench.FolderReady())
        return 1;
    try {
        QElapsedTimer timer;
        timer.start();
        TKxBenchDatabase banco(bench.Folder(), QStringLiteral("comissoes_geracao.fdb"));
        TKxConnection& connection = banco.Connection();
        TKxConnection::LoadDatabaseIds();
        // The first timer span covers creating and seeding the database only.
        Cadastros(connection);
        std::printf("database created in %.1f s (%d notes, %d titles each)\n", timer.elapsed() / 1000.0, kNotas,
                    kTitulos);
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);

        timer.restart();
        int linhas = 0;
        {
            // The handle lives in this block, so its destruction falls inside the measured span.
            TComissoesHandle handle(false);
            handle.SetEmpresa(1);
            handle.GeraComissoes(0, 0, kInicio, kFim);
            // The row count is taken after generation and before saving.
            linhas = handle.Comissoes()->RecordCount();
            // Grava runs inside this transaction and the commit is part of the handle's measured
            // time.
            TKxTransacao transacao(&connection);
            handle.Grava();
            transacao.Commit();
        }
        const double handleMs = timer.nsecsElapsed() / 1e6;
        Apaga(connection);

        timer.restart();
        const int diretas = Direto(connection);
        const double diretoMs = timer.nsecsElapsed() / 1e6;
        std::printf("handle: %d rows generated and saved in %.0f ms\n", linhas, handleMs);
        std::printf("plain statements: %d rows read and inserted in %.0f ms\n", diretas, diretoMs);
        // Guards the ratio against a zero ceiling time.
        std::printf("ratio: %.2fx (goal: within 3x)\n", diretoMs > 0 ? handleMs / diretoMs : 0.0);
        // The result passes only when both sides produced the same nonzero row count; otherwise
        // main exits with 1.
        if (!KxBenchResultado("comissoes_geracao", handleMs, diretoMs, "ms", TKxBenchMeta::Razao(3),
                              linhas == diretas && linhas > 0))
            return 1;
        return 0;
    } catch (const EKxError& erro) {
        std::fprintf(stderr, "%s\n", qPrintable(erro.Message()));
        return 1;
    }
}
