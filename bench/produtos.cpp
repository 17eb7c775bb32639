// Measures the product search list (ten filter descriptions, the price of the
// preferences' price table and the latest balance of their stock place) over
// 100,000 products: a search by the start of the description, beside the bare
// select of FATPRODUTO with the same condition. The list should stay within 2x
// of the bare select and under 0.1 s. The same search through the search form
// (its grid filled) is shown beside them.
#include "benchcomum.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxedit.h"
#include "kxsearchsql.h"
#include "kxmessages.h"
#include "kxvalues.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "testdatabase.h"

#include "empresa.h"
#include "prefcomercial.h"
#include "produtodao.h"
#include "runtimesession.h"
#include "session.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {

const int kProdutos = KxBench::Tamanho(100000, 300);
constexpr int kFiltros = 10;
constexpr int kSaldosPorProduto = 3;
const int kRuns = KxBench::Tamanho(5, 1);
// The new database ships price table 1: the bench's keeps clear of it.
constexpr int kTabPreco = 9001;
constexpr int kLocal = 5;

QString Codigo(int n)
{
    // Pads to six digits, so 42 becomes "P000042"; keys stay the same length and sort in numeric
    // order up to 999,999.
    return QStringLiteral("P%1").arg(n, 6, 10, QLatin1Char('0'));
}

void Fill(TKxConnection& connection)
{
    // Every filler row (filters, products, prices and balances) is written inside this single
    // transaction.
    connection.RunInTransaction([&](TFbTransaction& transaction) {
        TFbStatement filtro(connection.Database(), transaction);
        filtro.Prepare(QStringLiteral("INSERT INTO ALLFILTRO (PK_FILTRO, CODIGO, DESCRICAO, TIPO) VALUES (?, ?, ?, ?)"));
        // Ten filter types of 20 values each make 200 rows, keyed tipo * 100 + i: type 3, value 7
        // gets key 307. Their TIPO runs from 11 to 20.
        for (int tipo = 0; tipo < kFiltros; ++tipo) {
            for (int i = 1; i <= 20; ++i) {
                filtro.SetParam(0, tipo * 100 + i);
                filtro.SetParam(1, QString::number(i));
                filtro.SetParam(2, QStringLiteral("FILTRO %1 VALOR %2").arg(tipo + 1).arg(i));
                filtro.SetParam(3, 11 + tipo);
                filtro.Execute();
            }
        }
        TFbStatement produto(connection.Database(), transaction);
        // The column list grows by FK_FILTRO1 to FK_FILTRO10, so the statement takes 16
        // parameters, indices 0 to 15.
        QString colunas = QStringLiteral("PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODATIVO, FK_UNIDADEVENDA, CODIGOBARRA");
        QString marcas = QStringLiteral("?, ?, ?, ?, ?, ?");
        for (int f = 1; f <= kFiltros; ++f) {
            colunas += QStringLiteral(", FK_FILTRO%1").arg(f);
            marcas += QStringLiteral(", ?");
        }
        produto.Prepare(QStringLiteral("INSERT INTO FATPRODUTO (") + colunas + QStringLiteral(") VALUES (") + marcas +
                        QLatin1Char(')'));
        TFbStatement preco(connection.Database(), transaction);
        preco.Prepare(QStringLiteral("INSERT INTO FATPRECOVENDA (PK_PRECOVENDA, FK_TABPRECO, FK_PRODUTO, PRECO) "
                                     "VALUES (?, ?, ?, ?)"));
        TFbStatement saldo(connection.Database(), transaction);
        saldo.Prepare(QStringLiteral("INSERT INTO FATSALDOPRODUTO (PK_SALDOPRODUTO, FK_PRODUTO, FK_LOCALESTOQUE, DATA, "
                                     "SALDO) VALUES (?, ?, ?, ?, ?)"));
        int chaveSaldo = 0;
        for (int n = 1; n <= kProdutos; ++n) {
            const QString codigo = Codigo(n);
            // Descriptions spread over the alphabet, as a real register is.
            const QString descricao =
                QStringLiteral("%1 PRODUTO %2 ACO INOX").arg(QChar(QLatin1Char('A' + n % 26))).arg(n, 6, 10, QLatin1Char('0'));
            produto.SetParam(0, codigo);
            produto.SetParam(1, descricao);
            // Descriptions are 25 characters long, so the 30-character cut keeps them whole.
            produto.SetParam(2, descricao.left(30));
            // Every tenth product is written inactive ("0"), the rest active.
            produto.SetParam(3, n % 10 == 0 ? QStringLiteral("0") : QStringLiteral("1"));
            produto.SetParam(4, QStringLiteral("UN"));
            // Adding n to the 13-digit base gives each product its own barcode.
            produto.SetParam(5, QString::number(7890000000000LL + n));
            for (int f = 0; f < kFiltros; ++f)
                produto.SetParam(6 + f, f * 100 + 1 + (n + f) % 20);
            produto.Execute();
            // Each product gets one price, keyed by n, in the bench's price table.
            preco.SetParam(0, n);
            preco.SetParam(1, kTabPreco);
            preco.SetParam(2, codigo);
            // The raw value is n * 37 mod 1,000,000 with scale argument 2. For n = 100 that is
            // 3,700.
            preco.SetParam(3, QVariant::fromValue(TKxDecimal(qint64(n) * 37 % 1000000, 2)));
            preco.Execute();
            for (int s = 0; s < kSaldosPorProduto; ++s) {
                // The counter runs across all products, so balance keys are unique from 1 to 3 *
                // kProdutos.
                saldo.SetParam(0, ++chaveSaldo);
                saldo.SetParam(1, codigo);
                saldo.SetParam(2, kLocal);
                // The three balances fall 0, 30 and 60 days after the first date, so the third one
                // is the latest.
                saldo.SetParam(3, QDate(2026, 1, 1).addDays(s * 30));
                saldo.SetParam(4, QVariant::fromValue(TKxDecimal(qint64(n % 500) * 10 + s, 4)));
                saldo.Execute();
            }
        }
    });
}

// What a user types to find a product: a letter and the start of the number,
// some 400 products of the 100,000 (of the smoke run's few, some ten).
QString Inicio(int run)
{
    // With the few products of the smoke run, "000" covers every number, so only the letter
    // narrows the search.
    if (KxBench::Smoke())
        return QStringLiteral("%1 PRODUTO 000").arg(QChar(QLatin1Char('B' + run)));
    // Run 0 searches "B PRODUTO 01": numbers 010000 to 019999 with n % 26 == 1, about 385
    // products. Each later run moves to the next letter and prefix, up to "F PRODUTO 05".
    return QStringLiteral("%1 PRODUTO 0%2").arg(QChar(QLatin1Char('B' + run))).arg(1 + run);
}

}  // namespace

int main(int argc, char** argv)
{
    TKxSearchBench bench(argc, argv);
    TKxScriptedMessageSink& sink = bench.Sink();
    try {
        TKxTestDatabase db;
        // The price table, stock place 5 (the same value as kLocal) and preference 1 are set
        // before filling, so the list's price and balance columns read the filled rows.
        db.Execute({
            QStringLiteral("INSERT INTO FATTABPRECO (PK_TABPRECO, DESCRICAO) VALUES (%1, 'VAREJO')").arg(kTabPreco),
            QStringLiteral("INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (5, 'DEPOSITO', 1)"),
            QStringLiteral("UPDATE FATPREFERENCIA SET FK_TABPRECOPROD = %1, FK_LOCESTPROD = 5 WHERE PK_PREFERENCIA = 1")
                .arg(kTabPreco),
        });
        QElapsedTimer timer;
        timer.start();
        Fill(*db.Connection());
        std::printf("filled %d products (%d filters each, a price and %d balances) in %.2f s\n", kProdutos, kFiltros,
                    kSaldosPorProduto, timer.elapsed() / 1000.0);
        RunTimeSession()->SetCompany(1);
        // The preferences are loaded after the UPDATE above, so the session sees the bench's price
        // table and stock place.
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);

        // The form, the list and the bare select are all built on this one search SQL.
        const QString pesquisa = TProdutoDAO::SqlPesquisaProduto(TProdutoDAO::spTodos);
        QVector<double> lista, bare, form;
        int listaRows = 0, bareRows = 0, formRows = 0, formColumns = 0;
        for (int run = 0; run < kRuns; ++run) {
            const QString inicio = Inicio(run);
            // Through the search form: the condition it writes, the grid filled.
            TLookUpForm button;
            button.SQL() << pesquisa;
            TKxSqlCondition condition;
            // The modal dialog is replaced by this lambda. It picks the description field, chooses
            // "starts with" and types the run's prefix. It then writes the form's condition into
            // condition, which the list and the bare select reuse. Only Search() is timed, and
            // returning Rejected means no product is chosen.
            TLookUpForm::ModalRunner = [&](TLookUpFrm* f) {
                f->FormShow();
                f->cbField->setCurrentIndex(f->cbField->findText(QStringLiteral("Descrição"), Qt::MatchFixedString));
                f->cbFieldChange();
                f->RadioStr->SetItemIndex(scStartsWith);
                f->Edit1->setText(inicio);
                f->BuildSearchSql(&condition);
                QElapsedTimer t;
                t.start();
                f->Search();
                // nsecsElapsed is divided by 1e6 to give milliseconds.
                form << t.nsecsElapsed() / 1e6;
                formRows = f->Query->RecordCount();
                formColumns = f->Query->FieldCount();
                return int(QDialog::Rejected);
            };
            // condition holds the form's SQL and parameters only once the runner has been through
            // it, so the two timed opens below must come after Execute.
            button.Execute();

            // The list alone and the bare select, with the same condition.
            auto abre = [&](const QString& sql, QVector<double>& tempos) {
                TKxDataSet query;
                query.SetCommandText(sql);
                for (const auto& param : condition.Params)
                    query.SetParamByName(param.first, param.second);
                timer.restart();
                query.Open();
                tempos << timer.nsecsElapsed() / 1e6;
                return query.RecordCount();
            };
            // The list is the search SQL with the form's condition applied. The third argument is
            // left empty.
            listaRows = abre(KxApplyFilter(pesquisa, condition.Sql, QString()), lista);
            bareRows = abre(QStringLiteral("SELECT * FROM FATPRODUTO P WHERE ") + condition.Sql, bare);
        }
        // The runner captures the loop's condition and inicio by reference. It is cleared here so
        // no later form calls it after those have gone out of scope.
        TLookUpForm::ModalRunner = nullptr;

        // The medians over kRuns runs blunt single outliers.
        const double listaMs = KxBenchMedian(lista);
        const double bareMs = KxBenchMedian(bare);
        std::printf("product search list, description starting with, %d products: %.1f ms median (%d rows)\n",
                    kProdutos, listaMs, listaRows);
        std::printf("bare select of FATPRODUTO, same condition:                      %.1f ms median (%d rows)\n", bareMs,
                    bareRows);
        std::printf("the same search through the search form (grid filled):         %.1f ms median (%d rows, %d columns)\n",
                    KxBenchMedian(form), formRows, formColumns);
        // The bare time is floored at 1 ms: a bare select of 0.3 ms allows the list 2 ms, not 0.6
        // ms. Both limits must hold.
        const bool ok = listaMs <= 100.0 && listaMs <= 2 * std::max(bareMs, 1.0);
        std::printf("target: the list within 2x of the bare select and under 100 ms: %s\n", ok ? "ok" : "MISSED");
        if (sink.Count() > 0)
            std::printf("messages: %s\n", qPrintable(sink.Texts().join(QLatin1Char('|'))));
        // The list, the bare select and the form answer the same products.
        if (!KxBenchResultado("produtos", listaMs, bareMs, "ms", TKxBenchMeta::Razao(2), listaRows == bareRows &&
                              formRows == bareRows && (bareRows > 0 || !KxBench::Smoke())))
            return 1;
        // Exit codes: 0 when the targets are met, 2 when only a target is missed, 1 on a row
        // mismatch or an exception.
        return ok ? 0 : 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
