// Measures how many note numbers are taken per second on a fresh database on
// the disk (forced writes on), each in its own transaction with the whole
// numbering protocol: the counter row locked, the number checked against the
// numbers in use, the counter advanced and the number recorded as used. Beside
// it, a plain loop on the same counter row: one prepared UPDATE ... RETURNING
// and a commit per number. The protocol should stay within 2x of the plain loop.
#include "benchcomum.h"
#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxvalues.h"

#include "notasaidadao.h"
#include "kxsql.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

namespace {

const int kRodadas = KxBench::Tamanho(4, 2);
const int kPorRodada = KxBench::Tamanho(100, 3);
const int kAquecimento = KxBench::Tamanho(5, 1);

const QString kSerie = QStringLiteral("1");

// One number by the protocol, in its own transaction; answers the number.
int NumeroPeloProtocolo(TKxConnection& connection, qint64 nota)
{
    TKxTransacao transacao(&connection);
    std::unique_ptr<TKxDataSet> contador = TNotaSaidaDAO::SelecionaSerieComLock(1, kSerie, &connection);
    int n = contador->FieldByName(QStringLiteral("PROXIMANOTA"))->AsInteger();
    while (TNotaSaidaDAO::NumeroJaUsado(1, kSerie, TNotaSaidaDAO::FormataNumero(n), &connection))
        ++n;
    TNotaSaidaDAO::AvancaNumeroSerieDireto(n, kSerie, 1, nota, &connection);
    transacao.Commit();
    return n;
}

// The plain loop: the same row advanced by one prepared statement per commit.
class TAvancoSimples {
public:
    explicit TAvancoSimples(TKxConnection& connection)
        : m_transacao(connection.Database()), m_update(connection.Database(), m_transacao)
    {
        m_update.Prepare(QStringLiteral("UPDATE FATSERIENOTAEMPRESA SET PROXIMANOTA = PROXIMANOTA + 1 "
                                        "WHERE PK_SERIENOTAEMPRESA = ? RETURNING OLD.PROXIMANOTA"));
    }

    int Proximo()
    {
        m_transacao.Start();
        try {
            m_update.SetParam(0, 1);
            m_update.Execute();
            QVector<QVariant> linha;
            if (m_update.Fetch())
                m_update.TakeRow(linha);
            m_transacao.Commit();
            return linha.isEmpty() ? 0 : linha[0].toInt();
        } catch (...) {
            if (m_transacao.IsActive())
                m_transacao.Rollback();
            throw;
        }
    }

private:
    TFbTransaction m_transacao;
    TFbStatement m_update;
};

int Inteiro(TKxConnection& connection, const char* sql)
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(&connection, QString::fromLatin1(sql), {});
    return linhas.isEmpty() ? -1 : linhas[0][0].toInt();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    KxRegisterValueTypes();
    TKxBenchFolder dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no folder for the database\n");
        return 1;
    }
    try {
        QElapsedTimer timer;
        timer.start();
        TKxBenchDatabase banco(dir, QStringLiteral("numeracao.fdb"));
        TKxConnection& connection = banco.Connection();
        connection.Database().ExecuteImmediate(
            QStringLiteral("INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO) VALUES ('1', 'UM')"));
        connection.Database().ExecuteImmediate(
            QStringLiteral("INSERT INTO FATSERIENOTAEMPRESA (PK_SERIENOTAEMPRESA, FK_EMPRESA, FK_SERIENOTA, "
                           "PROXIMANOTA) VALUES (1, 1, '1', 1)"));
        std::printf("database created in %.1f s\n", timer.elapsed() / 1000.0);

        // Warm-up: pages and statements of both kinds seen once.
        TAvancoSimples simples(connection);
        qint64 nota = 0;
        for (int i = 0; i < kAquecimento; ++i) {
            NumeroPeloProtocolo(connection, ++nota);
            simples.Proximo();
        }

        // Rounds taken in turns, so that a change in the disk's pace falls on both.
        double protocoloS = 0;
        double simplesS = 0;
        int ultimo = 0;
        bool emOrdem = true;
        for (int rodada = 0; rodada < kRodadas; ++rodada) {
            timer.restart();
            for (int i = 0; i < kPorRodada; ++i) {
                const int n = NumeroPeloProtocolo(connection, ++nota);
                emOrdem = emOrdem && n > ultimo;
                ultimo = n;
            }
            protocoloS += timer.nsecsElapsed() / 1e9;
            timer.restart();
            for (int i = 0; i < kPorRodada; ++i) {
                const int n = simples.Proximo();
                emOrdem = emOrdem && n > ultimo;
                ultimo = n;
            }
            simplesS += timer.nsecsElapsed() / 1e9;
        }

        const int total = kRodadas * kPorRodada;
        const int usados = Inteiro(connection, "SELECT COUNT(*) FROM FATNUMERONOTAUSADO");
        const int proxima = Inteiro(connection, "SELECT PROXIMANOTA FROM FATSERIENOTAEMPRESA WHERE PK_SERIENOTAEMPRESA = 1");
        if (!emOrdem || usados != total + kAquecimento || proxima != ultimo + 1) {
            std::fprintf(stderr, "numbers do not match: %d recorded (expected %d), next %d after %d%s\n", usados,
                         total + kAquecimento, proxima, ultimo, emOrdem ? "" : ", out of order");
            return 1;
        }

        const double protocoloPorS = total / protocoloS;
        const double simplesPorS = total / simplesS;
        const double razao = simplesPorS / protocoloPorS;
        std::printf("%d note numbers each way, one transaction each\n", total);
        std::printf("whole protocol (lock, in-use check, advance, record): %.1f numbers/s (%.2f ms each)\n",
                    protocoloPorS, 1000.0 * protocoloS / total);
        std::printf("plain UPDATE ... RETURNING and commit:                %.1f numbers/s (%.2f ms each)\n",
                    simplesPorS, 1000.0 * simplesS / total);
        const bool ok = razao <= 2.0;
        std::printf("ratio %.2fx; goal: within 2x: %s\n", razao, ok ? "ok" : "MISSED");
        // Both sides' numbers were checked above: in order, each recorded, the counter past the last.
        KxBenchResultado("numeracao", 1000.0 * protocoloS / total, 1000.0 * simplesS / total, "ms",
                         TKxBenchMeta::Razao(2), true);
        TKxConnection::SetDefault(nullptr);
        return ok ? 0 : 2;
    } catch (const EKxError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
