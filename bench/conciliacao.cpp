// Measures the bank reconciliation on a fresh database on the disk (forced
// writes on): 1,000 selected open movements of one account reconciled in one
// transaction, as the reconciliation screen does it (each movement loaded by
// its key and reconciled by the movement entity, its occurrence written, the
// balance triggers firing). Beside it, in the same run, the ceiling makes the
// same updates and occurrence rows through two prepared statements in one
// transaction. Aim: within 2x of the ceiling.
#include "benchcomum.h"
#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxvalues.h"

#include "erpinfo.h"
#include "finmovctacorr.h"
#include "kxsql.h"
#include "runtimesession.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTime>

#include <cstdio>
#include <vector>

namespace {

const int kSelecionados = KxBench::Tamanho(1000, 5);
const int kRodadas = KxBench::Tamanho(5, 1);
const QDate kMovimento(2026, 3, 10);
const QDate kConciliacao(2026, 3, 20);

// Open credits and debits of account 1, keys from `primeira` on, in one transaction.
std::vector<qint64> Carrega(TKxConnection& c, qint64 primeira)
{
    std::vector<qint64> chaves;
    TFbTransaction transacao(c.Database());
    TFbStatement insert(c.Database(), transacao);
    transacao.Start();
    insert.Prepare(QStringLiteral("INSERT INTO FINMOVCTACORR (PK_MOVCTACORR, FK_EMPRESAS, FK_CONTACORRENTE, DTMOVTO, "
                                  "VALORMOVTO, TIPOMOVTO, FK_SITUACAO, FK_ORIGEMDOC, FK_ORIGEMDOCID, FK_TIPODOC, "
                                  "FK_INDICE, NUMDOCTO) VALUES (?, 1, 1, ?, ?, ?, 1, 1000, 0, 1000, 'R$', ?)"));
    for (int i = 0; i < kSelecionados; ++i) {
        const qint64 chave = primeira + i;
        insert.SetParam(0, chave);
        insert.SetParam(1, kMovimento.addDays(-(i % 30)));
        insert.SetParam(2, QVariant::fromValue(TKxDecimal(10000 + qint64(i % 97) * 1234, 4)));
        insert.SetParam(3, i % 3 == 2 ? QStringLiteral("D") : QStringLiteral("C"));
        insert.SetParam(4, QString::number(chave));
        insert.Execute();
        chaves.push_back(chave);
    }
    transacao.Commit();
    return chaves;
}

// What the screen runs for the selected keys.
void ConciliaComoATela(TKxConnection& c, const std::vector<qint64>& chaves)
{
    TfinMovCtaCorr movimento;
    kxsql::Grava(&c, [&] {
        for (qint64 chave : chaves) {
            if (!movimento.Load(chave))
                throw EKxError(QStringLiteral("movement %1 not found").arg(chave));
            movimento.Concilia(kConciliacao);
        }
    });
}

// The same rows changed by prepared statements.
void ConciliaPreparado(TKxConnection& c, const std::vector<qint64>& chaves)
{
    TFbTransaction transacao(c.Database());
    TFbStatement update(c.Database(), transacao);
    TFbStatement ocorrencia(c.Database(), transacao);
    transacao.Start();
    try {
        update.Prepare(QStringLiteral("UPDATE FINMOVCTACORR SET FK_SITUACAO = 2, DTCONCILIACAO = ?, "
                                      "DTOCORRENCIA = CURRENT_DATE, FK_USUARIOS = 1 WHERE PK_MOVCTACORR = ? "
                                      "AND FK_SITUACAO = 1"));
        ocorrencia.Prepare(QStringLiteral("INSERT INTO FINMOVCTAOCORRENCIA (PK_MOVCTAOCORRENCIA, FK_MOVCTACORR, "
                                          "FK_SITUACAO, FK_USUARIOS, DTOCORRENCIA, HROCORRENCIA, DESCRICAO) VALUES "
                                          "(NEXT VALUE FOR FINMOVCTAOCORRENCIA, ?, 2, 1, CURRENT_DATE, ?, ?)"));
        const QString hora = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
        const QString texto = QString::fromUtf8(TfinMovCtaCorr::OcorrConciliado);
        for (qint64 chave : chaves) {
            update.SetParam(0, kConciliacao);
            update.SetParam(1, chave);
            update.Execute();
            ocorrencia.SetParam(0, chave);
            ocorrencia.SetParam(1, hora);
            ocorrencia.SetParam(2, texto);
            ocorrencia.Execute();
        }
        transacao.Commit();
    } catch (...) {
        if (transacao.IsActive())
            transacao.Rollback();
        throw;
    }
}

QString Texto(TKxConnection& c, const QString& sql)
{
    const auto linhas = kxsql::Select(&c, sql);
    return linhas.isEmpty() || linhas[0][0].isNull() ? QString() : linhas[0][0].toString().trimmed();
}

} // namespace

int main(int argc, char** argv)
{
    const auto mede = [](TKxConnection& c, QElapsedTimer& timer) -> std::optional<bool> {
        kxsql::Exec(&c, QStringLiteral("INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, NUMERO, DESCRICAO) "
                                       "VALUES (1, 1, '1234-5', 'CONTA')"));
        std::printf("database created in %.1f s\n", timer.elapsed() / 1000.0);

        // Rounds taken in turns, so that a change in the disk's pace falls on both.
        std::vector<double> tela, preparado;
        qint64 proxima = 1;
        for (int r = 0; r < kRodadas; ++r) {
            const std::vector<qint64> nossas = Carrega(c, proxima);
            proxima += kSelecionados;
            const std::vector<qint64> deles = Carrega(c, proxima);
            proxima += kSelecionados;
            timer.restart();
            ConciliaComoATela(c, nossas);
            tela.push_back(timer.nsecsElapsed() / 1e6);
            timer.restart();
            ConciliaPreparado(c, deles);
            preparado.push_back(timer.nsecsElapsed() / 1e6);
        }
        const QString abertos = Texto(c, QStringLiteral("SELECT COUNT(*) FROM FINMOVCTACORR WHERE FK_SITUACAO <> 2"));
        if (abertos != QLatin1String("0")) {
            std::fprintf(stderr, "%s movements left unreconciled\n", qPrintable(abertos));
            return std::nullopt;
        }
        const double nosso = KxBenchMedian(tela);
        const double teto = KxBenchMedian(preparado);
        const double razao = nosso / teto;
        const bool ok = razao <= 2.0;
        std::printf("%d selected movements of one account reconciled in one transaction (median of %d rounds)\n",
                    kSelecionados, kRodadas);
        std::printf("reconciliation screen: %.1f ms; prepared statements: %.1f ms\n", nosso, teto);
        std::printf("ratio: %.2fx, aim 2x: %s\n", razao, ok ? "ok" : "MISSED");
        // Both sides left every movement reconciled (checked above).
        KxBenchResultado("conciliacao", nosso, teto, "ms", TKxBenchMeta::Razao(2), true);
        return ok;
    };
    return KxRunPostingBench(argc, argv, QStringLiteral("conciliacao.fdb"), mede);
}
