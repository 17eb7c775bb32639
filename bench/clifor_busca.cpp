// Measures the party search of the clients and suppliers register: its search
// form over VIEW_CLIFORTRANSP (the party with its ten filter descriptions)
// with a name typed, over 100,000 parties, beside the bare select on ALLCLIFOR
// with the same condition, in the same run, on a disk.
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

const int kParties = KxBench::Tamanho(100000, 300);
const int kRuns = KxBench::Tamanho(7, 1);

// The register's own search statement.
const QString kPesquisa = QStringLiteral(
    "SELECT PK_CLIFOR, CPF AS CNPJCPF, NOME, NOMERESUMIDO, TIPOPESSOA, SITUACAO, CLIENTE, FORNECEDOR, REFERENCIA, EMAIL, "
    "DATACADASTRO, FILTRO1, FILTRO2, FILTRO3, FILTRO4, FILTRO5, FILTRO6, FILTRO7, FILTRO8, FILTRO9, FILTRO10, OBS "
    "FROM VIEW_CLIFORTRANSP WHERE (CLIENTE = '1' OR FORNECEDOR = '1' OR PRECLIENTE = '1')");
const QString kBare = QStringLiteral(
    "SELECT PK_CLIFOR, CPF, NOME, NOMERESUMIDO, TIPOPESSOA, SITUACAO, CLIENTE, FORNECEDOR, REFERENCIA, EMAIL, "
    "DATACADASTRO, FK_FILTRO1, FK_FILTRO2, FK_FILTRO3, FK_FILTRO4, FK_FILTRO5, FK_FILTRO6, FK_FILTRO7, FK_FILTRO8, "
    "FK_FILTRO9, FK_FILTRO10, OBS FROM ALLCLIFOR WHERE (CLIENTE = '1' OR FORNECEDOR = '1' OR PRECLIENTE = '1')");

void Fill(TKxConnection& connection)
{
    connection.RunInTransaction([&](TFbTransaction& transaction) {
        TFbStatement filtro(connection.Database(), transaction);
        filtro.Prepare(QStringLiteral("INSERT INTO ALLFILTRO (PK_FILTRO, CODIGO, DESCRICAO, TIPO) VALUES (?, ?, ?, ?)"));
        for (int tipo = 1; tipo <= 10; ++tipo) {
            for (int codigo = 1; codigo <= 20; ++codigo) {
                filtro.SetParam(0, tipo * 100 + codigo);
                filtro.SetParam(1, QString::number(codigo));
                filtro.SetParam(2, QStringLiteral("FILTRO %1 CODIGO %2").arg(tipo).arg(codigo));
                filtro.SetParam(3, tipo);
                filtro.Execute();
            }
        }
        TFbStatement parte(connection.Database(), transaction);
        parte.Prepare(QStringLiteral(
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO, TIPOPESSOA, CPF, SITUACAO, CLIENTE, FORNECEDOR, "
            "PRECLIENTE, TRANSPORTADORA, REFERENCIA, EMAIL, DATACADASTRO, FK_FILTRO1, FK_FILTRO2, FK_FILTRO3, FK_FILTRO4, "
            "FK_FILTRO5, FK_FILTRO6, FK_FILTRO7, FK_FILTRO8, FK_FILTRO9, FK_FILTRO10) "
            "VALUES (?, ?, ?, 'J', ?, 'A', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int key = 1; key <= kParties; ++key) {
            // Mostly clients, some suppliers and pre-clients, a few carriers only.
            const int papel = key % 10;
            parte.SetParam(0, key);
            parte.SetParam(1, QStringLiteral("PARTE %1 COMERCIO LTDA").arg(key, 6, 10, QLatin1Char('0')));
            parte.SetParam(2, QStringLiteral("PARTE %1").arg(key));
            parte.SetParam(3, QStringLiteral("%1").arg(key, 14, 10, QLatin1Char('0')));
            parte.SetParam(4, papel < 7 ? QStringLiteral("1") : QStringLiteral("0"));
            parte.SetParam(5, papel == 7 ? QStringLiteral("1") : QStringLiteral("0"));
            parte.SetParam(6, papel == 8 ? QStringLiteral("1") : QStringLiteral("0"));
            parte.SetParam(7, papel == 9 ? QStringLiteral("1") : QStringLiteral("0"));
            parte.SetParam(8, QStringLiteral("REF-%1").arg(key));
            parte.SetParam(9, QStringLiteral("parte%1@exemplo.com.br").arg(key));
            parte.SetParam(10, QDate(2020, 1, 1).addDays(key % 1500));
            for (int tipo = 1; tipo <= 10; ++tipo)
                parte.SetParam(10 + tipo, tipo * 100 + 1 + (key + tipo) % 20);
            parte.Execute();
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
        std::printf("filled %d parties in %.2f s\n", kParties, timer.elapsed() / 1000.0);

        // Starting with (what a typed name asks) and containing (the form's default).
        const struct Modo {
            const char* Nome;
            int Comparacao;
            const char* Condicao;
            bool Inicio;
        } modos[] = {
            {"name starting with", 1, " AND UPPER(NOME) STARTING WITH :NOME", true},
            {"name containing", 0, " AND UPPER(NOME) CONTAINING :NOME", false},
        };
        bool ok = true;
        for (const Modo& modo : modos) {
            QVector<double> bare, form, view;
            int bareRows = 0, formRows = 0, viewRows = 0;
            for (int run = 0; run < kRuns; ++run) {
                // 100 parties per prefix, 90 of them listed (carriers only are not).
                // (The smoke run's few parties: keys 100 to 199.)
                const QString prefixo = KxBench::Smoke() ? QStringLiteral("PARTE 0001")
                                                         : QStringLiteral("PARTE %1").arg(100 + run * 37, 4, 10, QLatin1Char('0'));
                const QString padrao = prefixo;
                TLookUpForm button;
                button.SQL() << kPesquisa;
                double elapsed = 0;
                TLookUpForm::ModalRunner = [&](TLookUpFrm* f) {
                    f->FormShow();
                    f->cbField->setCurrentIndex(f->cbField->findData(QStringLiteral("NOME")));
                    f->cbFieldChange();
                    f->RadioStr->SetItemIndex(modo.Comparacao);
                    f->Edit1->setText(prefixo);
                    QElapsedTimer t;
                    t.start();
                    f->Search();
                    elapsed = t.nsecsElapsed() / 1e6;
                    formRows = f->Query->RecordCount();
                    return int(QDialog::Rejected);
                };
                button.Execute();
                form << elapsed;

                TKxDataSet query;
                query.SetCommandText(kBare + QString::fromLatin1(modo.Condicao));
                query.SetParamByName(QStringLiteral("NOME"), padrao);
                timer.restart();
                query.Open();
                bare << timer.nsecsElapsed() / 1e6;
                bareRows = query.RecordCount();

                TKxDataSet onView;
                onView.SetCommandText(kPesquisa + QString::fromLatin1(modo.Condicao));
                onView.SetParamByName(QStringLiteral("NOME"), padrao);
                timer.restart();
                onView.Open();
                view << timer.nsecsElapsed() / 1e6;
                viewRows = onView.RecordCount();
            }
            TLookUpForm::ModalRunner = nullptr;
            const double formMs = KxBenchMedian(form);
            const double bareMs = KxBenchMedian(bare);
            const double ratio = bareMs > 0 ? formMs / bareMs : 0;
            std::printf("%s, %d parties:\n", modo.Nome, kParties);
            std::printf("  search form on VIEW_CLIFORTRANSP:          %.1f ms median (%d rows)\n", formMs, formRows);
            std::printf("  the same statement opened bare on the view: %.1f ms median (%d rows)\n", KxBenchMedian(view), viewRows);
            std::printf("  bare select on ALLCLIFOR, same condition:  %.1f ms median (%d rows)\n", bareMs, bareRows);
            std::printf("  ratio form/bare: %.2f, view/bare: %.2f\n", ratio, bareMs > 0 ? KxBenchMedian(view) / bareMs : 0);
            // An indexed search must be quick; a search that reads every party
            // must cost no more than the same reading of ALLCLIFOR.
            const bool alvo = modo.Inicio ? formMs <= 100.0 : ratio <= 2.0;
            std::printf("  target (%s): %s\n", modo.Inicio ? "under 100 ms" : "within 2x of the bare select",
                        alvo ? "ok" : "MISSED");
            ok = ok && alvo;
            // The form, the view and the bare select list the same parties.
            if (!KxBenchResultado(modo.Inicio ? "clifor_busca/starting" : "clifor_busca/containing", formMs, bareMs, "ms",
                                  modo.Inicio ? TKxBenchMeta::Abaixo(100) : TKxBenchMeta::Razao(2),
                                  formRows == bareRows && viewRows == bareRows && bareRows > 0))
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
