#pragma once

// What every benchmark program sets up before it times anything, and the
// median it reports beside its ceiling.
#include "benchdisk.h"
#include "erpinfo.h"
#include "fbstatement.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxvalues.h"
#include "runtimesession.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QVariant>
#include <QDate>
#include <QElapsedTimer>
#include <QVariant>
#include <QVector>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <utility>

// What a benchmark's figure is held to: ours within a multiple of the ceiling,
// ours under a time, or no goal known.
struct TKxBenchMeta {
    enum class TTipo { Nenhuma, Razao, Abaixo };
    TTipo Tipo = TTipo::Nenhuma;
    double Valor = 0;

    static TKxBenchMeta Razao(double vezes) { return {TTipo::Razao, vezes}; }
    static TKxBenchMeta Abaixo(double limite) { return {TTipo::Abaixo, limite}; }
    static TKxBenchMeta Nenhuma() { return {}; }
};

// The line `scripts/kova.sh bench` collects and the smoke run checks, one per
// figure, after everything else the figure prints: words "key=value" without
// spaces. Ours and the ceiling are in `unidade`, the smaller the better (a
// rate is turned into the time of one unit before it comes here), and the
// ratio is ours over the ceiling. `concordam` tells whether our result equals
// the ceiling's (rows, sums, bytes), nothing when the figure has no result of
// its own to compare. Answers whether they agreed (nothing counts as agreeing).
inline bool KxBenchResultado(const char* nome, double nosso, double teto, const char* unidade, TKxBenchMeta meta,
                             std::optional<bool> concordam)
{
    const bool temTeto = teto > 0;
    const double razao = temTeto ? nosso / teto : 0;
    char meta_[32] = "-";
    const char* cumpre = "-";
    switch (meta.Tipo) {
    case TKxBenchMeta::TTipo::Razao:
        std::snprintf(meta_, sizeof meta_, "%gx", meta.Valor);
        cumpre = temTeto && razao <= meta.Valor ? "met" : "short";
        break;
    case TKxBenchMeta::TTipo::Abaixo:
        std::snprintf(meta_, sizeof meta_, "<%g%s", meta.Valor, unidade);
        cumpre = nosso < meta.Valor ? "met" : "short";
        break;
    case TKxBenchMeta::TTipo::Nenhuma:
        break;
    }
    char razao_[32] = "-";
    char teto_[32] = "-";
    if (temTeto) {
        std::snprintf(razao_, sizeof razao_, "%.2fx", razao);
        std::snprintf(teto_, sizeof teto_, "%.3f", teto);
    }
    std::printf("KOVA-BENCH name=%s ours=%.3f ceiling=%s unit=%s ratio=%s goal=%s met=%s agree=%s\n", nome, nosso, teto_,
                unidade, razao_, meta_, cumpre, !concordam ? "-" : *concordam ? "yes" : "no");
    std::fflush(stdout);
    return concordam.value_or(true);
}

template <typename Values>
double KxBenchMedian(Values values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

namespace KxBench {

inline bool RegisterTypes()
{
    KxRegisterValueTypes();
    return true;
}

// The search form is a widget; it is drawn off screen unless told otherwise.
inline bool DrawOffScreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}

// A fetched amount as a decimal: null is zero, a text is parsed.
inline TKxDecimal AsDecimal(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.userType() == qMetaTypeId<TKxDecimal>())
        return v.value<TKxDecimal>();
    TKxDecimal d;
    TKxDecimal::TryParse(v.toString(), &d);
    return d;
}

// An amount written as text, "100.00".
inline TKxDecimal Decimal(const char* texto)
{
    TKxDecimal d;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &d);
    return d;
}

// The first value of the first row a query answers, as text; empty when none.
inline QString Texto(TKxConnection& c, const QString& sql)
{
    const auto linhas = kxsql::Select(&c, sql);
    return linhas.isEmpty() || linhas[0][0].isNull() ? QString() : linhas[0][0].toString();
}

// Runs a prepared query: the value of `coluna` in its first row, null when none.
inline QVariant Valor(TFbStatement& s, int coluna)
{
    s.Execute();
    QVariant v;
    if (s.Fetch())
        v = s.Value(coluna);
    s.CloseCursor();
    return v;
}

// Runs a prepared query: all the rows it answers.
inline QVector<QVector<QVariant>> Linhas(TFbStatement& s)
{
    s.Execute();
    QVector<QVector<QVariant>> linhas;
    while (s.Fetch()) {
        QVector<QVariant> linha;
        s.TakeRow(linha);
        linhas.append(linha);
    }
    s.CloseCursor();
    return linhas;
}

// Payable titles de..ate-1 of supplier 200 and account 1, 100.00 each,
// apportioned 70/30, all pending, issued on `emissao` and due 30 days later.
inline void CriaTitulosCPag(TKxConnection& c, int de, int ate, const QDate& emissao)
{
    TKxTransacao tx(&c);
    TFbStatement titulo(c.Database(), *c.ActiveTransaction());
    titulo.Prepare(QStringLiteral(
        "INSERT INTO FINCPAG (PK_CPAG, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DESCRICAO, FK_INDICE, DISTRIBUICAOLUCROS, "
        "FK_TIPODOC, FK_SITUACAO, FK_ORIGEMDOC, DTEMISSAO, DTENTRADA, DTVENCIMENTO, DTPREVISAOPAG, VALORPARCELA, "
        "VALORPAGO, VALORBRUTOPAGO, FK_CONTACORRENTE) VALUES (?, 1, 200, ?, 'TITULO', 'R$', '1', 100, 1, 1000, ?, ?, "
        "?, ?, 100, 0, 0, 1)"));
    TFbStatement rateio(c.Database(), *c.ActiveTransaction());
    rateio.Prepare(QStringLiteral("INSERT INTO FINCPAGAPROPRATEIO (FK_CPAG, FK_APROPFINAN, FK_CENTROCUSTO, "
                                  "VALORRATEIO) VALUES (?, ?, 1, ?)"));
    for (int k = de; k < ate; ++k) {
        titulo.SetParam(0, k);
        titulo.SetParam(1, QStringLiteral("P-%1").arg(k));
        titulo.SetParam(2, emissao);
        titulo.SetParam(3, emissao);
        titulo.SetParam(4, emissao.addDays(30));
        titulo.SetParam(5, emissao.addDays(30));
        titulo.Execute();
        for (const auto& [aprop, valor] : {std::pair{11, "70.00"}, std::pair{12, "30.00"}}) {
            rateio.SetParam(0, k);
            rateio.SetParam(1, aprop);
            rateio.SetParam(2, QVariant::fromValue(Decimal(valor)));
            rateio.Execute();
        }
    }
    tx.Commit();
}

}  // namespace KxBench

// A benchmark that makes its own database on the disk: the application, the
// value types, messages answered by script and the bench folder, in that order.
class TKxDiskBench {
public:
    TKxDiskBench(int& argc, char** argv) : m_app(argc, argv) {}
    TKxDiskBench(const TKxDiskBench&) = delete;
    TKxDiskBench& operator=(const TKxDiskBench&) = delete;

    bool FolderReady() const
    {
        if (m_folder.isValid())
            return true;
        std::fprintf(stderr, "no folder for the database\n");
        return false;
    }
    TKxScriptedMessageSink& Sink() { return m_sink; }
    const TKxBenchFolder& Folder() const { return m_folder; }

private:
    QCoreApplication m_app;
    bool m_types = KxBench::RegisterTypes();
    TKxScriptedMessageSink m_sink;
    TKxBenchFolder m_folder;
};

// A benchmark that posts as a clerk on a database of its own on the disk: the
// database made in the bench folder under `fileName`, company 1 and user 1 in
// the session, then `mede(connection, timer)`, the timer running since before
// the database was made. It answers whether the figures kept within their
// ceiling (the program ends 0, else 2), or nothing when a check failed and
// said so (1). The messages answered on the way are printed after the figures;
// an error stops the program with its message and 1.
template <typename Mede>
int KxRunPostingBench(int& argc, char** argv, const QString& fileName, Mede mede)
{
    TKxDiskBench bench(argc, argv);
    if (!bench.FolderReady())
        return 1;
    try {
        QElapsedTimer timer;
        timer.start();
        TKxBenchDatabase banco(bench.Folder(), fileName);
        TKxConnection& c = banco.Connection();
        TKxConnection::LoadDatabaseIds();
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetERPInfo()->IdCooperador = 1;
        const std::optional<bool> ok = mede(c, timer);
        if (!ok)
            return 1;
        if (bench.Sink().Count() > 0)
            std::printf("messages: %s\n", qPrintable(bench.Sink().Texts().join(QLatin1Char('|'))));
        TKxConnection::SetDefault(nullptr);
        return *ok ? 0 : 2;
    } catch (const EKxError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

// A read benchmark through the search form: the copy of the test template
// (forced writes off) in the bench folder on the disk is enough.
class TKxSearchBench {
public:
    TKxSearchBench(int& argc, char** argv) : m_app(argc, argv)
    {
        // The smoke run copies the test run's template, as the tests do.
        if (!KxBench::Smoke())
            qputenv("KOVA_TEST_DIR", m_folder.path().toUtf8());
    }
    TKxSearchBench(const TKxSearchBench&) = delete;
    TKxSearchBench& operator=(const TKxSearchBench&) = delete;

    TKxScriptedMessageSink& Sink() { return m_sink; }

private:
    bool m_offScreen = KxBench::DrawOffScreen();
    QApplication m_app;
    bool m_types = KxBench::RegisterTypes();
    TKxScriptedMessageSink m_sink;
    TKxBenchFolder m_folder;
};

// The whole of a benchmark on a database of its own on the disk: the database
// made in the bench folder under the given file name, the rows that
// `cadastros(connection)` writes, the time that took printed, then
// `mede(bench, connection)`, whose answer is the program's. An error stops
// the program with its message and 1.
template <typename Cadastros, typename Mede>
int KxRunDiskBench(int& argc, char** argv, const QString& fileName, Cadastros cadastros, Mede mede)
{
    TKxDiskBench bench(argc, argv);
    if (!bench.FolderReady())
        return 1;
    try {
        QElapsedTimer timer;
        timer.start();
        TKxBenchDatabase banco(bench.Folder(), fileName);
        TKxConnection& connection = banco.Connection();
        TKxConnection::LoadDatabaseIds();
        cadastros(connection);
        std::printf("database created in %.1f s\n", timer.elapsed() / 1000.0);
        return mede(bench, connection);
    } catch (const EKxError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
}
