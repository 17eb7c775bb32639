// Measures the search of the sales-order screen: its statement with a status
// filter (open and waiting orders), through the search form, over 200,000
// orders of which a few percent are open, beside the same statement opened
// bare in a data set, in the same run, on a disk.
#include "benchcomum.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxmessages.h"
#include "kxvalues.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "pedidosaidafacade.h"
#include "empresa.h"
#include "runtimesession.h"
#include "session.h"
#include "sqlcomando.h"
#include "testdatabase.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {

// KOVA_BENCH_PEDIDOS runs it smaller, for a profiler.
const int kPedidos =
    qEnvironmentVariableIsSet("KOVA_BENCH_PEDIDOS") ? qEnvironmentVariableIntValue("KOVA_BENCH_PEDIDOS")
                                                    : KxBench::Tamanho(200000, 300);
const int kRuns = KxBench::Tamanho(7, 1);

// Most orders of a working company are billed, settled or cancelled.
int StatusDe(int chave)
{
    const int faixa = chave % 100;
    if (faixa < 70)
        return 4;
    if (faixa < 85)
        return 6;
    if (faixa < 93)
        return 7;
    if (faixa < 96)
        return 1;
    if (faixa < 97)
        return 2;
    if (faixa < 99)
        return 3;
    return 5;
}

void Fill(TKxConnection& connection)
{
    connection.RunInTransaction([&](TFbTransaction& transaction) {
        TFbStatement cliente(connection.Database(), transaction);
        cliente.Prepare(QStringLiteral(
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO, CPF, CLIENTE, SITUACAO) VALUES (?, ?, ?, ?, '1', 'A')"));
        for (int c = 1; c <= 2000; ++c) {
            cliente.SetParam(0, 100000 + c);
            cliente.SetParam(1, QStringLiteral("CLIENTE NUMERO %1").arg(c));
            cliente.SetParam(2, QStringLiteral("CLI %1").arg(c));
            cliente.SetParam(3, QStringLiteral("%1").arg(c, 14, 10, QLatin1Char('0')));
            cliente.Execute();
        }
        TFbStatement operacao(connection.Database(), transaction);
        operacao.Prepare(QStringLiteral("UPDATE OR INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SENTIDO) VALUES (9001, 'VENDA', 'S') "
                                        "MATCHING (PK_OPERNOTA)"));
        operacao.Execute();
        TFbStatement tabela(connection.Database(), transaction);
        tabela.Prepare(QStringLiteral("INSERT INTO FATTABPRECO (PK_TABPRECO, DESCRICAO) VALUES (9001, 'TABELA')"));
        tabela.Execute();
        TFbStatement nota(connection.Database(), transaction);
        nota.Prepare(QStringLiteral(
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_OPERNOTA, NUMERO, TOTALGERAL, "
            "DATAGERACAO, TIPODOCUMENTO) VALUES (?, 1, ?, ?, ?, ?, ?, '2')"));
        TFbStatement pedido(connection.Database(), transaction);
        pedido.Prepare(QStringLiteral("INSERT INTO PEDIDO (PK_PEDIDONOTA, SEUPEDIDO) VALUES (?, ?)"));
        TFbStatement saida(connection.Database(), transaction);
        saida.Prepare(QStringLiteral(
            "INSERT INTO PEDIDOSAIDA (PK_PEDIDONOTA, FK_TABPRECO, DATAVALIDADE, FK_PEDIDOSAIDASTATUS) VALUES (?, 9001, ?, ?)"));
        for (int chave = 1; chave <= kPedidos; ++chave) {
            nota.SetParam(0, chave);
            nota.SetParam(1, 100001 + chave % 2000);
            nota.SetParam(2, 9001);
            nota.SetParam(3, QStringLiteral("%1").arg(chave, 6, 10, QLatin1Char('0')));
            nota.SetParam(4, QVariant::fromValue(TKxDecimal(qint64(chave) * 37 % 10000000, 2)));
            nota.SetParam(5, QDateTime(QDate(2024, 1, 1).addDays(chave % 700), QTime(0, 0)));
            nota.Execute();
            pedido.SetParam(0, chave);
            pedido.SetParam(1, QStringLiteral("SP%1").arg(chave));
            pedido.Execute();
            saida.SetParam(0, chave);
            saida.SetParam(1, QDate(2024, 1, 11).addDays(chave % 700));
            saida.SetParam(2, StatusDe(chave));
            saida.Execute();
        }
    });
}

}  // namespace

int main(int argc, char** argv)
{
    TKxSearchBench bench(argc, argv);
    TKxScriptedMessageSink& sink = bench.Sink();
    try {
        TKxTestDatabase db;
        QElapsedTimer timer;
        timer.start();
        Fill(*db.Connection());
        std::printf("filled %d orders in %.2f s\n", kPedidos, timer.elapsed() / 1000.0);
        // A database in use has its index statistics from its last restore or
        // sweep; the template's are those of empty tables.
        db.Execute({QStringLiteral("SET STATISTICS INDEX IX_PEDIDOSAIDA_STATUS"),
                    QStringLiteral("SET STATISTICS INDEX IX_PEDIDONOTA_EMPRESA_TIPO"),
                    QStringLiteral("SET STATISTICS INDEX IX_PEDIDONOTA_CLIFOR"),
                    QStringLiteral("SET STATISTICS INDEX PK_PEDIDONOTA"),
                    QStringLiteral("SET STATISTICS INDEX PK_PEDIDOSAIDA"),
                    QStringLiteral("SET STATISTICS INDEX PK_PEDIDO")});
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);

        QString status;
        TPedidoSaidaFacade::GetStatusPedido(status);
        bool ok = true;
        // The screen's statement with the boxes checked: open and waiting
        // orders (4 % of them), then waiting only (1 %).
        for (const QVector<int>& marcados : {QVector<int>{1, 2}, QVector<int>{2}}) {
            TPedidoSaidaDAO::TFiltroPesquisa filtro;
            filtro.Status = marcados;
            TSqlComando sql;
            TPedidoSaidaFacade::SqlPesquisa(QStringLiteral("2"), filtro, sql);
            QVector<double> bare, form;
            int bareRows = 0, formRows = 0;
            for (int run = 0; run < kRuns; ++run) {
                TLookUpForm button;
                button.SetConnection(db.Connection());
                button.SetSQL({sql.Sql});
                for (auto it = sql.Params.constBegin(); it != sql.Params.constEnd(); ++it) {
                    TKxSearchParam& parametro = button.Parameters().ParamByName(it.key());
                    parametro.DataType = it.value().typeId() == QMetaType::QString ? ftString : ftLargeint;
                    parametro.Value = it.value();
                }
                button.ColumnsCaptions = {QStringLiteral("Status;") + status};
                button.ReturnFromField = QStringLiteral("ID");
                double elapsed = 0;
                TLookUpForm::ModalRunner = [&](TLookUpFrm* f) {
                    QElapsedTimer t;
                    t.start();
                    f->FormShow();
                    f->Search();
                    elapsed = t.nsecsElapsed() / 1e6;
                    formRows = f->Query->RecordCount();
                    return int(QDialog::Rejected);
                };
                button.Execute();
                form << elapsed;

                TKxDataSet query;
                sql.AplicaEm(&query);
                timer.restart();
                query.Open();
                bare << timer.nsecsElapsed() / 1e6;
                bareRows = query.RecordCount();
            }
            TLookUpForm::ModalRunner = nullptr;
            const double formMs = KxBenchMedian(form);
            const double bareMs = KxBenchMedian(bare);
            const bool este = formMs <= 100.0 && formMs <= 2 * std::max(bareMs, 1.0);
            ok = ok && este;
            const QString marcadosTexto = marcados.size() == 1
                                              ? QString::number(marcados[0])
                                              : QStringLiteral("%1,%2").arg(marcados[0]).arg(marcados[1]);
            std::printf("order search, statuses %s over %d orders: %.1f ms median (%d rows found)\n",
                        qPrintable(marcadosTexto), kPedidos, formMs, formRows);
            std::printf("bare statement, same filter: %.1f ms median (%d rows); within 2x and under 100 ms: %s\n",
                        bareMs, bareRows, este ? "ok" : "MISSED");
            // The form and the bare statement find the same orders.
            const QString nome = QStringLiteral("pedido_busca/status_") + QString(marcadosTexto).replace(QLatin1Char(','), QLatin1Char('_'));
            if (!KxBenchResultado(qPrintable(nome), formMs, bareMs, "ms", TKxBenchMeta::Razao(2), formRows == bareRows))
                return 1;
        }
        if (sink.Count() > 0)
            std::printf("messages: %s\n", qPrintable(sink.Texts().join(QLatin1Char('|'))));
        return ok ? 0 : 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
