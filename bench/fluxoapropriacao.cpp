// Measures the cash flow by appropriation on a fresh database on the disk: a
// daily year (half behind today, half ahead) over 20,000 movements of the past
// half and 10,000 open titles (5,000 receivable, 5,000 payable, a tenth of
// them overdue) spread over 200 appropriations in 30 groups of two levels.
// Beside it, the ceiling opens the same source queries as plain prepared
// statements and posts their rows into a plain map of row by column, with the
// same group sums, totals and running balance. Each side runs three times,
// alternating; the medians and their ratio are printed (aim: within 2x).
#include "benchcomum.h"
#include "finfluxotitulos.h"
#include "fluxoapropriacaohandle.h"
#include "fluxocontaspagar.h"
#include "fluxocontasreceber.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "movctadao.h"

#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <QMap>

#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace {

// At full size there are 20,000 movements; each one also gets one apportionment row with its full
// value.
const int kMovimentos = KxBench::Tamanho(20000, 60);
const int kTitulos = KxBench::Tamanho(10000, 30);
constexpr int kApropriacoes = 200;
constexpr int kGrupos = 30;
const int kRodadas = KxBench::Tamanho(3, 1);

// Groups 1..5 at the top ("1".."5"), 25 below them ("1.01".."5.05").
QString CodigoGrupo(int g)
{
    return g <= 5 ? QString::number(g) : QStringLiteral("%1.%2").arg((g - 6) / 5 + 1).arg((g - 6) % 5 + 1, 2, 10, QLatin1Char('0'));
}

// Registries go one statement at a time through kxsql::Exec. Movements and titles then share one
// transaction, with each insert prepared once and re-executed per row. Appropriation 1000 + a has
// TIPO C when a is odd, group 6 + a % 25 (always a lower-level group), and OPERACIONAL '0' when a
// is a multiple of 10.
void Prepara(TKxConnection& c, const QDate& hoje)
{
    QStringList sql{"INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, CODIGO, NUMERO, COMPOEFLUXOCAIXA, "
                    "ATIVO) VALUES (1, 1, 'C1', '1', '1', '1')",
                    "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, CODIGO, NUMERO, COMPOEFLUXOCAIXA, "
                    "ATIVO) VALUES (2, 1, 'C2', '2', '1', '1')"};
    for (int g = 1; g <= kGrupos; ++g)
        sql << QStringLiteral("INSERT INTO FINAPROPFINANGRUPO (PK_APROPFINANGRUPO, CODIGO, DESCRICAO, ATIVO) "
                              "VALUES (%1, '%2', 'GRUPO %1', '1')")
                   .arg(g)
                   .arg(CodigoGrupo(g));
    for (int a = 1; a <= kApropriacoes; ++a)
        sql << QStringLiteral("INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO, FK_APROPFINANGRUPO, "
                              "OPERACIONAL) VALUES (%1, 'A%1', 'APROPRIACAO %1', '%2', %3, '%4')")
                   .arg(1000 + a)
                   .arg(a % 2 ? "C" : "D")
                   .arg(6 + a % 25)
                   .arg(a % 10 == 0 ? "0" : "1");
    for (const QString& s : sql)
        kxsql::Exec(&c, s);

    TFbTransaction tx(c.Database());
    tx.Start();
    TFbStatement mov(c.Database(), tx), rmov(c.Database(), tx);
    mov.Prepare("INSERT INTO FINMOVCTACORR (PK_MOVCTACORR, FK_EMPRESAS, FK_CONTACORRENTE, DTMOVTO, VALORMOVTO, TIPOMOVTO, "
                "FK_SITUACAO, FK_ORIGEMDOC, FK_TIPODOC, NUMDOCTO, DESCRICAO) VALUES (?, 1, ?, ?, ?, ?, 1, 1000, 1, ?, 'MOV')");
    rmov.Prepare("INSERT INTO FINMOVCTACORRAPROPRATEIO (PK_MOVCTACORRAPROPRATEIO, FK_MOVCTACORR, FK_APROPFINAN, "
                 "VALORRATEIO) VALUES (?, ?, ?, ?)");
    // The movement's TIPOMOVTO follows aprop's parity, so it always matches the TIPO of
    // appropriation 1000 + aprop. Accounts alternate between 1 and 2. The date lies 1..182 days
    // before hoje, for example k = 30 gives 1 + 210 % 182 = 29 days back.
    for (int k = 1; k <= kMovimentos; ++k) {
        const int aprop = k % kApropriacoes + 1;
        const TKxDecimal valor(100000 + (k % 997) * 1234, 4);
        mov.SetParam(0, k);
        mov.SetParam(1, k % 2 + 1);
        mov.SetParam(2, hoje.addDays(-1 - (k * 7) % 182));
        mov.SetParam(3, QVariant::fromValue(valor));
        mov.SetParam(4, aprop % 2 ? QStringLiteral("C") : QStringLiteral("D"));
        mov.SetParam(5, QStringLiteral("M-%1").arg(k));
        mov.Execute();
        rmov.SetParam(0, k);
        rmov.SetParam(1, k);
        rmov.SetParam(2, 1000 + aprop);
        rmov.SetParam(3, QVariant::fromValue(valor));
        rmov.Execute();
    }
    TFbStatement crec(c.Database(), tx), cpag(c.Database(), tx), rrec(c.Database(), tx), rpag(c.Database(), tx);
    crec.Prepare("INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, NUMDOCTO, DESCRICAO, FK_TIPODOC, FK_SITUACAO, FK_ORIGEMDOC, "
                 "DTVENCIMENTO, DTPREVISAOREC, VALORPARCELA, FK_CONTACORRENTE) VALUES (?, 1, ?, 'T', 1, 1, 10, ?, ?, ?, ?)");
    cpag.Prepare("INSERT INTO FINCPAG (PK_CPAG, FK_EMPRESAS, NUMDOCTO, DESCRICAO, FK_TIPODOC, FK_SITUACAO, FK_ORIGEMDOC, "
                 "DTVENCIMENTO, DTPREVISAOPAG, VALORPARCELA, FK_CONTACORRENTE) VALUES (?, 1, ?, 'T', 1, 1, 10, ?, ?, ?, ?)");
    rrec.Prepare("INSERT INTO FINCRECAPROPRATEIO (PK_CRECAPROPRATEIO, FK_CREC, FK_APROPFINAN, VALORRATEIO) VALUES (?, ?, ?, ?)");
    rpag.Prepare("INSERT INTO FINCPAGAPROPRATEIO (PK_CPAGAPROPRATEIO, FK_CPAG, FK_APROPFINAN, VALORRATEIO) VALUES (?, ?, ?, ?)");
    // Odd k goes to receivables and even k to payables. Since k % 10 == 0 implies an even k, every
    // overdue title is a payable, dated 1..90 days back. The others fall 0..181 days ahead. Each
    // title's apportionment uses appropriation 1000 + (k * 3) % 200 + 1.
    for (int k = 1; k <= kTitulos; ++k) {
        const bool receber = k % 2 == 1;
        // A tenth overdue (within the 120 days of delay), the rest in the half year ahead.
        const QDate dia = k % 10 == 0 ? hoje.addDays(-1 - k % 90) : hoje.addDays(k % 182);
        const TKxDecimal valor(500000 + (k % 991) * 321, 4);
        TFbStatement& t = receber ? crec : cpag;
        TFbStatement& r = receber ? rrec : rpag;
        t.SetParam(0, k);
        t.SetParam(1, QStringLiteral("T-%1").arg(k));
        t.SetParam(2, dia);
        t.SetParam(3, dia);
        t.SetParam(4, QVariant::fromValue(valor));
        t.SetParam(5, k % 2 + 1);
        t.Execute();
        r.SetParam(0, k);
        r.SetParam(1, k);
        r.SetParam(2, 1000 + (k * 3) % kApropriacoes + 1);
        r.SetParam(3, QVariant::fromValue(valor));
        r.Execute();
    }
    tx.Commit();
}

// The window runs 182 days each side of hoje, by movement date, and allows 120 days of delay for
// both receivables and payables.
TEntradasFluxoApropriacao Entradas(const QDate& hoje)
{
    TEntradasFluxoApropriacao e;
    e.DataInicial = hoje.addDays(-182);
    e.DataFinal = hoje.addDays(182);
    e.PorDataMovimento = true;
    e.DiasAtrasoRec = 120;
    e.DiasAtrasoPag = 120;
    return e;
}

// The clock stops before Locate, so reading the control is not timed. The control is the Total of
// the row whose tipo is K, or 0 when no such row exists.
double Handle(const QDate& hoje, double* controle)
{
    QElapsedTimer t;
    t.start();
    TFluxoApropriacaoHandle h;
    h.AdicionaEmpresa(1);
    h.AdicionaConta(1);
    h.AdicionaConta(2);
    h.GeraFluxo(Entradas(hoje), hoje);
    const double ms = t.nsecsElapsed() / 1e6;
    TKxDataSet* ds = h.GetDados();
    *controle = ds->Locate(QStringLiteral("tipo"), QStringLiteral("K")) ? ds->FieldByName(QStringLiteral("Total"))->AsFloat() : 0;
    return ms;
}

// The ceiling: the same source queries, each row posted into a map of row by
// column; then group and superior-group rows, the three totals and the
// running balance with the opening of the accounts.
double Teto(const QDate& hoje, double* controle)
{
    QElapsedTimer t;
    t.start();
    const TEntradasFluxoApropriacao e = Entradas(hoje);
    TKxConnection* c = TKxConnection::GetDefault();
    std::map<QString, std::map<QDate, double>> linhas;  // kind|group|code -> day -> amount
    std::map<QDate, bool> colunas;
    const auto posta = [&](const TSqlComando& comando, const char* tipo, bool vencidos) {
        for (const auto& l : kxsql::Select(c, comando.Sql, comando.Params)) {
            double valor = RoundValue(l[5].toDouble());
            // Values that round to zero are skipped and open no column.
            if (valor == 0)
                continue;
            QDate dia = l[4].toDate();
            QString letra = QString::fromLatin1(tipo);
            // Not operational: its own block, payments with their sign changed.
            if (l[3].toString() != QLatin1String("1")) {
                if (letra == QLatin1String("D"))
                    valor = -valor;
                letra = QStringLiteral("G");
            }
            QString chave = letra + QLatin1Char('|') + l[1].toString() + QLatin1Char('|') + l[0].toString();
            // Overdue titles dated before today collapse onto today and into one row per letter,
            // outside any dotted group.
            if (vencidos && dia < hoje) {
                dia = hoje;
                chave = letra + QStringLiteral("|YYYYYYY|YYYYYYY");
            }
            colunas[dia] = true;
            double& celula = linhas[chave][dia];
            celula = RoundValue(celula + valor);
        }
    };
    for (const char* tipo : {"C", "D"}) {
        TMovCtaDAO::TFiltroApropriacao f;
        f.Empresas = QStringLiteral("1");
        f.Contas = QStringLiteral("1,2");
        f.TipoMovto = QLatin1String(tipo);
        f.DataInicial = e.DataInicial;
        f.DataFinal = e.DataFinal;
        f.ComConciliados = true;
        f.Hoje = hoje;
        posta(TMovCtaDAO::SqlMovApropriacao(f), QLatin1String(tipo) == QLatin1String("C") ? "B" : "D", false);
    }
    for (bool receber : {true, false}) {
        TFinFluxoTitulos::TFiltroFluxo f;
        f.Empresas = QStringLiteral("1");
        f.Contas = QStringLiteral("1,2");
        // Titles are read from 120 days before the window, so overdue ones within the allowed
        // delay reach posta.
        f.DataIni = e.DataInicial.addDays(-120);
        f.DataFim = e.DataFinal;
        posta(receber ? TFinFluxoTitulos::SqlFluxoApropriacaoReceber(f) : TFinFluxoTitulos::SqlFluxoApropriacaoPagar(f),
              receber ? "B" : "D", true);
    }
    // Group rows and the groups above them.
    std::map<QString, std::map<QDate, double>> grupos;
    // Each row adds into its group and into every prefix before a dot. For example, "2.03" feeds
    // "2.03" and then "2", while YYYYYYY has no dot and feeds only itself.
    for (const auto& [chave, valores] : linhas) {
        const QStringList partes = chave.split(QLatin1Char('|'));
        QString grupo = partes[1];
        while (!grupo.isEmpty()) {
            auto& g = grupos[partes[0] + QLatin1Char('|') + grupo];
            for (const auto& [dia, v] : valores)
                g[dia] = RoundValue(g[dia] + v);
            const int ponto = int(grupo.lastIndexOf(QLatin1Char('.')));
            grupo = ponto < 0 ? QString() : grupo.left(ponto);
        }
    }
    std::map<QChar, std::map<QDate, double>> totais;
    // The totals are keyed by the row's first character: B, D or G.
    for (const auto& [chave, valores] : linhas)
        for (const auto& [dia, v] : valores)
            totais[chave[0]][dia] = RoundValue(totais[chave[0]][dia] + v);
    // The opening balance of both accounts is taken at the first posted day, or at DataInicial
    // when nothing was posted.
    double saldo = TMovCtaDAO::SaldoContas(QStringLiteral("1,2"), false, colunas.empty() ? e.DataInicial : colunas.begin()->first)
                       .ToDouble();
    double resultado = 0;
    // Each day's closing balance is the previous balance plus B minus D plus G. Only days from
    // DataInicial on add their change to resultado. For example, a balance of 100 with B 30, D 10
    // and G -5 closes at 115 and adds 15.
    for (const auto& [dia, _] : colunas) {
        const double operacional = RoundValue(totais[QLatin1Char('B')][dia] - totais[QLatin1Char('D')][dia]);
        const double fim = RoundValue(saldo + operacional + totais[QLatin1Char('G')][dia]);
        if (dia >= e.DataInicial)
            resultado = RoundValue(resultado + fim - saldo);
        saldo = fim;
    }
    *controle = resultado;
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    // The lambda returns nullopt when the two controls differ, and otherwise whether the median
    // ratio stays within 2.
    const auto mede = [](TKxConnection& c, QElapsedTimer& timer) -> std::optional<bool> {
        InstalaFluxoContasReceber();
        InstalaFluxoContasPagar();
        // One hoje is shared by the fill and by both measured sides, so the relative dates line
        // up.
        const QDate hoje = c.DATE();
        Prepara(c, hoje);
        std::printf("database filled in %.1f s\n", timer.elapsed() / 1000.0);
        std::vector<double> nossos, tetos;
        double nossoControle = 0, tetoControle = 0;
        // The two sides alternate each round, and only the last round's controls are compared.
        for (int r = 0; r < kRodadas; ++r) {
            nossos.push_back(Handle(hoje, &nossoControle));
            tetos.push_back(Teto(hoje, &tetoControle));
        }
        // A difference of up to 0.005 is accepted between the two controls.
        if (std::fabs(nossoControle - tetoControle) > 0.005) {
            std::fprintf(stderr, "the results differ: flow %.2f, ceiling %.2f\n", nossoControle, tetoControle);
            return std::nullopt;
        }
        const double nosso = KxBenchMedian(nossos);
        const double teto = KxBenchMedian(tetos);
        const double razao = nosso / teto;
        std::printf("cash flow by appropriation, a daily year (median of %d): flow %.1f ms; prepared statements "
                    "%.1f ms; ratio %.2fx %s\n",
                    kRodadas, nosso, teto, razao, razao <= 2.0 ? "ok" : "MISSED");
        // The totals of both sides were compared above.
        KxBenchResultado("fluxoapropriacao", nosso, teto, "ms", TKxBenchMeta::Razao(2), true);
        return razao <= 2.0;
    };
    return KxRunPostingBench(argc, argv, QStringLiteral("fluxoapropriacao.fdb"), mede);
}
