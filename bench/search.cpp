// Measures the search form over 200,000 rows with a filter on an indexed
// column, beside the same query opened bare in a data set.
#include "benchcomum.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxedit.h"
#include "kxmessages.h"
#include "kxvalues.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "testdatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {

// With 200,000 rows in 1,000 groups, each group holds 200 rows.
const int kRows = KxBench::Tamanho(200000, 400);
const int kGroups = KxBench::Tamanho(1000, 20);
const int kRuns = KxBench::Tamanho(5, 1);

void Fill(TKxConnection& connection)
{
    // All rows are inserted through one prepared statement inside a single transaction.
    connection.RunInTransaction([&](TFbTransaction& transaction) {
        TFbStatement statement(connection.Database(), transaction);
        statement.Prepare(QStringLiteral(
            "INSERT INTO BSEARCH (PK_BSEARCH, CODIGO, GRUPO, NOME, VALOR, EMISSAO) VALUES (?, ?, ?, ?, ?, ?)"));
        for (int key = 1; key <= kRows; ++key) {
            statement.SetParam(0, key);
            statement.SetParam(1, key);
            // GRUPO is key % kGroups, which is in 0..kGroups-1 and is the indexed filter column.
            statement.SetParam(2, key % kGroups);
            statement.SetParam(3, QStringLiteral("CLIENTE NUMERO %1").arg(key));
            statement.SetParam(4, QVariant::fromValue(TKxDecimal(qint64(key) * 37 % 10000000, 2)));
            statement.SetParam(5, QDate(2024, 1, 1).addDays(key % 365));
            statement.Execute();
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
        db.Execute({QStringLiteral("CREATE TABLE BSEARCH (PK_BSEARCH INTEGER NOT NULL PRIMARY KEY, CODIGO INTEGER, "
                                   "GRUPO INTEGER, NOME VARCHAR(60), VALOR NUMERIC(15,2), EMISSAO DATE)"),
                    QStringLiteral("CREATE INDEX IDX_BSEARCH_GRUPO ON BSEARCH (GRUPO)")});
        QElapsedTimer timer;
        timer.start();
        Fill(*db.Connection());
        std::printf("filled %d rows in %.2f s\n", kRows, timer.elapsed() / 1000.0);

        const QString select = QStringLiteral("select pk_bsearch, codigo, grupo, nome, valor, emissao from bsearch");
        QVector<double> bare, form;
        int bareRows = 0, formRows = 0;
        for (int run = 0; run < kRuns; ++run) {
            // Each run filters a different group: 17, 118, 219, 320, 421 over five runs, all below
            // 1000. With the small size there is one run, and group 17 is below 20.
            const int group = 17 + run * 101;
            TLookUpForm button;
            button.SQL() << select;
            double elapsed = 0;
            // The dialog is driven without being shown. Only Search is timed, and returning
            // Rejected closes it.
            TLookUpForm::ModalRunner = [&](TLookUpFrm* f) {
                f->FormShow();
                // The filter field is set to GRUPO and the change handler is run before the value
                // is typed, so the search uses the indexed column.
                f->cbField->setCurrentIndex(f->cbField->findData(QStringLiteral("GRUPO")));
                f->cbFieldChange();
                f->Edit1->setText(QString::number(group));
                QElapsedTimer t;
                t.start();
                f->Search();
                elapsed = t.nsecsElapsed() / 1e6;
                formRows = f->Query->RecordCount();
                return int(QDialog::Rejected);
            };
            button.Execute();
            form << elapsed;

            // Same select, same group, given as a parameter. Only Open is timed.
            TKxDataSet query;
            query.SetCommandText(select + QStringLiteral(" where grupo = :grupo"));
            query.SetParamByName(QStringLiteral("GRUPO"), group);
            timer.restart();
            query.Open();
            bare << timer.nsecsElapsed() / 1e6;
            bareRows = query.RecordCount();

        }
        // The runner is cleared so later forms open normally.
        TLookUpForm::ModalRunner = nullptr;
        const double formMs = KxBenchMedian(form);
        std::printf("search form, filter on indexed GRUPO over %d rows: %.1f ms median (%d rows found)\n", kRows, formMs,
                    formRows);
        std::printf("bare query, same filter:                          %.1f ms median (%d rows)\n", KxBenchMedian(bare),
                    bareRows);
        // The goal is an absolute limit of 200 ms, not a ratio to the bare query.
        std::printf("target: search form within 200 ms: %s\n", formMs <= 200.0 ? "ok" : "MISSED");
        if (sink.Count() > 0)
            std::printf("messages: %s\n", qPrintable(sink.Texts().join(QLatin1Char('|'))));
        // The form and the bare query find the same rows.
        if (!KxBenchResultado("search", formMs, KxBenchMedian(bare), "ms", TKxBenchMeta::Abaixo(200),
                              formRows == bareRows && bareRows > 0))
            return 1;
        // A missed goal returns 2, while errors and failed checks return 1.
        return formMs <= 200.0 ? 0 : 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
