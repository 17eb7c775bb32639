// Measures the accounting release of one month on a fresh database on the
// disk: 3,000 settled payables, 3,000 settled receivables and 1,000 bank
// movements, each of two apportionment lines, through a mesh of three lines
// per appropriation. The ceiling opens the same four selections with plain
// prepared statements and computes the same entries by direct code (each
// formula parsed once per mesh line) into a plain in-memory table. The
// release should stay within 2x.
#include "benchcomum.h"
#include "finlibctbe.h"
#include "grequation.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxsql.h"
#include "runtimesession.h"

#include <QElapsedTimer>
#include <QHash>
#include <QVector>

#include <cstdio>
#include <memory>

namespace {

// Row counts and round count come from KxBench::Tamanho; each payable and receivable gets one
// settlement and two apportionment lines, each movement two lines.
const int kPagar = KxBench::Tamanho(3000, 10);
const int kReceber = KxBench::Tamanho(3000, 10);
const int kMovimentos = KxBench::Tamanho(1000, 6);
const int kRodadas = KxBench::Tamanho(3, 1);

// Base rows first, then the mesh lines, then titles and movements in one transaction committed at
// the end.
void Cria(TKxConnection& c)
{
    // One party with payable and receivable accounts, two cost centres and one bank account with
    // accounts, appropriation 10 (D) and 20 (C), three formulas, and mesh 1 with one link per
    // appropriation.
    const QStringList base = {
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CTACTB_FOR_DES, CTACTB_CLI_REC) VALUES (200, 'PARTE', '2101', '1102')",
        "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO, CONTACONTABIL) VALUES (1, '1.01', 'A', '3001')",
        "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO, CONTACONTABIL) VALUES (2, '1.02', 'B', '3002')",
        "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, NUMERO, CONTACONTABIL) VALUES (1, 1, '1', '1001')",
        "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (10, 'DESP', 'DESPESAS', 'D')",
        "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (20, 'RECB', 'RECEITAS', 'C')",
        "INSERT INTO FINMALHAFORMULAVALOR (PK_MALHAFORMULAVALOR, FORMULA) VALUES (1, '@:Liquido')",
        "INSERT INTO FINMALHAFORMULAVALOR (PK_MALHAFORMULAVALOR, FORMULA) VALUES (2, '@:Juros + @:Multa')",
        "INSERT INTO FINMALHAFORMULAVALOR (PK_MALHAFORMULAVALOR, FORMULA) VALUES (3, '@:ValorCtaCorrente')",
        "INSERT INTO FINMALHACONTABIL (PK_MALHACONTABIL, DESCRICAO, ATIVA) VALUES (1, 'M', '1')",
        "INSERT INTO FINMALHAAPROP (PK_MALHAAPROP, FK_MALHACONTABIL, FK_APROPFINAN) VALUES (11, 1, 10)",
        "INSERT INTO FINMALHAAPROP (PK_MALHAAPROP, FK_MALHACONTABIL, FK_APROPFINAN) VALUES (21, 1, 20)",
    };
    for (const QString& sql : base)
        kxsql::Exec(&c, sql);
    // Six mesh lines keyed 100 to 105: link 11 gets 100 to 102 and link 21 gets 103 to 105, each
    // with types D, C, C.
    int linha = 100;
    for (int malha : {11, 21})
        for (const char* tipo : {"D", "C", "C"}) {
            // By key: 100 and 102 use formula 1 (Liquido); 101 and 104 have remainder 2 and use
            // formula 2 (Juros + Multa); 103 uses 1; 105 is on link 21 with remainder 0 and uses 3
            // (ValorCtaCorrente).
            const int formula = linha % 3 == 2 ? 2 : (malha == 21 && linha % 3 == 0 ? 3 : 1);
            kxsql::Exec(&c, QStringLiteral("INSERT INTO FINMALHACONFIGAPROP (PK_MALHACONFIGAPROP, FK_MALHAAPROP, "
                                           "PROVISAO, TIPOLANCAMENTO, FK_ORIGEMCONTA, FK_FORMULAVALOR, HISTORICO, "
                                           "GERARRATEIOCC, IGNORARVALORZERO) "
                                           "VALUES (%1, %2, '0', '%3', %4, %5, 'LANC @DOCTO @CLIFOR', '1', '1')")
                                .arg(linha)
                                .arg(malha)
                                .arg(QLatin1String(tipo))
                                .arg(tipo[0] == 'D' ? (malha == 11 ? 2 : 3) : 5)
                                .arg(formula));
            ++linha;
        }
    // Titles and movements in one transaction, two apportionment lines each.
    TKxTransacao tx(&c);
    // Binds K, K2 = 2k, K3 = 2k + 1 and the document; the two apportionment lines use K2 and K3,
    // so title 1 gets keys 2 and 3 and title 2 gets 4 and 5, never colliding.
    const auto exec = [&c](const char* sql, int k, const QString& docto) {
        kxsql::Exec(&c, QString::fromLatin1(sql),
                    {{QStringLiteral("K"), k}, {QStringLiteral("K2"), 2 * k}, {QStringLiteral("K3"), 2 * k + 1},
                     {QStringLiteral("D"), docto}});
    };
    // Payables: parcel 100 split 70 and 30 over cost centres 1 and 2, each settled once for 100
    // with interest 1, inside the period Libera and Teto select.
    for (int k = 1; k <= kPagar; ++k) {
        exec("INSERT INTO FINCPAG (PK_CPAG, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, FK_SITUACAO, FK_TIPODOC, VALORPARCELA) "
             "VALUES (:K, 1, 200, :D, 1, 100, 100)",
             k, QStringLiteral("P%1").arg(k));
        exec("INSERT INTO FINCPAGAPROPRATEIO (PK_CPAGAPROPRATEIO, FK_CPAG, FK_APROPFINAN, FK_CENTROCUSTO, VALORRATEIO) "
             "VALUES (:K2, :K, 10, 1, 70)",
             k, QString());
        exec("INSERT INTO FINCPAGAPROPRATEIO (PK_CPAGAPROPRATEIO, FK_CPAG, FK_APROPFINAN, FK_CENTROCUSTO, VALORRATEIO) "
             "VALUES (:K3, :K, 10, 2, 30)",
             k, QString());
        exec("INSERT INTO FINCPAGDOCBAIXA (PK_CPAGDOCBAIXA, FK_CONTACORRENTE, FK_TIPODOC, FK_SITUACAO, DTPAGAMENTO, "
             "VALORDOCTOPAG, VALORJUROSPAG, VALORADIANTAMENTO) VALUES (:K, 1, 40, 1, '2026-12-10', 100, 1, 0)",
             k, QString());
        exec("INSERT INTO FINCPAGDOCBAIXALINK (PK_CPAGDOCBAIXALINK, FK_CPAG, FK_CPAGDOCBAIXA) VALUES (:K, :K, :K)", k,
             QString());
    }
    // Receivables: parcel 100 split 60 and 40, settled for 100 with a fine of 2.
    for (int k = 1; k <= kReceber; ++k) {
        exec("INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, FK_SITUACAO, FK_TIPODOC, VALORPARCELA) "
             "VALUES (:K, 1, 200, :D, 1, 100, 100)",
             k, QStringLiteral("R%1").arg(k));
        exec("INSERT INTO FINCRECAPROPRATEIO (PK_CRECAPROPRATEIO, FK_CREC, FK_APROPFINAN, FK_CENTROCUSTO, VALORRATEIO) "
             "VALUES (:K2, :K, 20, 1, 60)",
             k, QString());
        exec("INSERT INTO FINCRECAPROPRATEIO (PK_CRECAPROPRATEIO, FK_CREC, FK_APROPFINAN, FK_CENTROCUSTO, VALORRATEIO) "
             "VALUES (:K3, :K, 20, 2, 40)",
             k, QString());
        exec("INSERT INTO FINCRECDOCBAIXA (PK_CRECDOCBAIXA, FK_CONTACORRENTE, FK_TIPODOC, FK_SITUACAO, DTRECEBIMENTO, "
             "VALORDOCTOREC, VALORMULTAREC, VALORADIANTAMENTO) VALUES (:K, 1, 40, 1, '2026-12-11', 100, 2, 0)",
             k, QString());
        exec("INSERT INTO FINCRECDOCBAIXALINK (PK_CRECDOCBAIXALINK, FK_CREC, FK_CRECDOCBAIXA) VALUES (:K, :K, :K)", k,
             QString());
    }
    // Movements: 50 split 25 and 25; origin 1000 is one of the origins the ceiling's movement
    // query accepts.
    for (int k = 1; k <= kMovimentos; ++k) {
        exec("INSERT INTO FINMOVCTACORR (PK_MOVCTACORR, FK_EMPRESAS, FK_CONTACORRENTE, DTMOVTO, VALORMOVTO, TIPOMOVTO, "
             "FK_SITUACAO, FK_ORIGEMDOC, NUMDOCTO) VALUES (:K, 1, 1, '2026-12-12', 50, 'C', 1, 1000, :D)",
             k, QStringLiteral("M%1").arg(k));
        exec("INSERT INTO FINMOVCTACORRAPROPRATEIO (PK_MOVCTACORRAPROPRATEIO, FK_MOVCTACORR, FK_APROPFINAN, "
             "FK_CENTROCUSTO, VALORRATEIO) VALUES (:K2, :K, 20, 1, 25)",
             k, QString());
        exec("INSERT INTO FINMOVCTACORRAPROPRATEIO (PK_MOVCTACORRAPROPRATEIO, FK_MOVCTACORR, FK_APROPFINAN, "
             "FK_CENTROCUSTO, VALORRATEIO) VALUES (:K3, :K, 20, 2, 25)",
             k, QString());
    }
    tx.Commit();
}

// Runs the release for company 1 and mesh 1 over the three kinds of record with settlements; the
// figure returned is dataset 8's record count less the batch count, which main compares with
// Teto's entry count.
int Libera()
{
    TProcLibCtbe proc;
    proc.Params()->DataInicial = QDate(2026, 12, 1);
    proc.Params()->DataFinal = QDate(2026, 12, 31);
    proc.Params()->Empresa = 1;
    proc.Params()->Baixa = true;
    proc.Params()->Registros = rlContasPagar | rlContasReceber | rlMovimentosCC;
    proc.Params()->Malha = 1;
    proc.Executar();
    return proc.DataSet(8)->RecordCount() - proc.QtdeLotes();
}

// One mesh line: entry type, origin code (5 takes the cost-centre account in Teto) and its parsed
// formula, shared so copies in the QVector reuse one parse.
struct TLinhaMalha {
    QString tipo;
    int origem = 0;
    std::shared_ptr<TGREquation> formula;
};

struct TLancamento {
    int lote;
    QString tipo;
    QString conta;
    TKxDecimal valor;
};

// The same entries by direct code: the selections opened as plain
// statements, the mesh lines parsed once, values into a plain vector.
int Teto(TKxConnection& c)
{
    // Mesh lines grouped by appropriation in key order; each formula is parsed here once and
    // evaluated for every fetched row.
    QHash<int, QVector<TLinhaMalha>> malha;
    for (const auto& l : kxsql::Select(&c, QStringLiteral(
                                               "SELECT a.fk_apropfinan, c.tipolancamento, c.fk_origemconta, f.formula "
                                               "FROM finmalhaaprop a JOIN finmalhaconfigaprop c ON c.fk_malhaaprop = "
                                               "a.pk_malhaaprop JOIN finmalhaformulavalor f ON f.pk_malhaformulavalor = "
                                               "c.fk_formulavalor WHERE a.fk_malhacontabil = 1 AND c.provisao = '0' "
                                               "AND c.ativo = '1' ORDER BY a.fk_apropfinan, c.pk_malhaconfigaprop"))) {
        TLinhaMalha m;
        m.tipo = l.at(1).toString();
        m.origem = l.at(2).toInt();
        m.formula = std::make_shared<TGREquation>();
        m.formula->SetExpression(l.at(3).toString());
        malha[l.at(0).toInt()].append(std::move(m));
    }
    const QVariantMap periodo{{QStringLiteral("I"), QDate(2026, 12, 1)}, {QStringLiteral("F"), QDate(2026, 12, 31)}};
    // Columns shared by the three selections: key, document, appropriation, share of the parcel
    // (70 / 100 = 0.7), net, interest, fine, bank value, party or bank account, cost-centre
    // account, kind letter.
    const QString pagar = QStringLiteral(
        "SELECT cp.pk_cpag, cp.numdocto, ra.fk_apropfinan, ra.valorrateio / cp.valorparcela, bx.valordoctopag, "
        "bx.valorjurospag, bx.valormultapag, 0, cf.ctactb_for_des, cc.contacontabil, 'P' "
        "FROM fincpag cp JOIN fincpagdocbaixalink l ON l.fk_cpag = cp.pk_cpag "
        "JOIN fincpagdocbaixa bx ON bx.pk_cpagdocbaixa = l.fk_cpagdocbaixa AND bx.fk_tipodoc <> 160 "
        "JOIN fincpagaproprateio ra ON ra.fk_cpag = cp.pk_cpag JOIN allclifor cf ON cf.pk_clifor = cp.fk_clifor "
        "LEFT JOIN concentrocusto cc ON cc.pk_centrocusto = ra.fk_centrocusto "
        "WHERE bx.fk_situacao <> 3 AND bx.dtpagamento BETWEEN :I AND :F AND cp.fk_empresas = 1");
    const QString receber = QStringLiteral(
        "SELECT cr.pk_crec, cr.numdocto, ra.fk_apropfinan, ra.valorrateio / cr.valorparcela, bx.valordoctorec, "
        "bx.valorjurosrec, bx.valormultarec, 0, cf.ctactb_cli_rec, cc.contacontabil, 'R' "
        "FROM fincrec cr JOIN fincrecdocbaixalink l ON l.fk_crec = cr.pk_crec "
        "JOIN fincrecdocbaixa bx ON bx.pk_crecdocbaixa = l.fk_crecdocbaixa AND bx.fk_tipodoc <> 160 "
        "JOIN fincrecaproprateio ra ON ra.fk_crec = cr.pk_crec JOIN allclifor cf ON cf.pk_clifor = cr.fk_clifor "
        "LEFT JOIN concentrocusto cc ON cc.pk_centrocusto = ra.fk_centrocusto "
        "WHERE bx.fk_situacao <> 3 AND bx.dtrecebimento BETWEEN :I AND :F AND cr.fk_empresas = 1");
    // Movements have share 1 and zero title values; their apportioned amount comes in as the bank
    // value.
    const QString movimentos = QStringLiteral(
        "SELECT mv.pk_movctacorr, mv.numdocto, ra.fk_apropfinan, 1, 0, 0, 0, ra.valorrateio, ct.contacontabil, "
        "cc.contacontabil, 'C' FROM finmovctacorr mv JOIN finmovctacorraproprateio ra ON ra.fk_movctacorr = "
        "mv.pk_movctacorr LEFT JOIN allcontacorrente ct ON ct.pk_contacorrente = mv.fk_contacorrente "
        "LEFT JOIN concentrocusto cc ON cc.pk_centrocusto = ra.fk_centrocusto "
        "WHERE mv.fk_origemdoc IN (1000, 85) AND mv.fk_situacao NOT IN (3, 4) AND mv.dtmovto BETWEEN :I AND :F "
        "AND mv.fk_empresas = 1");
    QVector<TLancamento> lancamentos;
    int lote = 0;
    QString anterior;
    // The batch counter and previous key carry across the three selections.
    for (const QString& sql : {pagar, receber, movimentos}) {
        for (const auto& l : kxsql::Select(&c, sql, periodo)) {
            // A new batch starts whenever kind letter plus document differs from the previous
            // row's, so P1 then R1 counts as two batches.
            const QString chave = l.at(10).toString() + l.at(1).toString();
            if (chave != anterior)
                ++lote;
            anterior = chave;
            // A payable row on cost centre 1 gives fator 0.7, Liquido 70 and Juros 0.7.
            const double fator = l.at(3).toDouble();
            const QHash<QString, double> valores{{QStringLiteral("Liquido"), fator * l.at(4).toDouble()},
                                                 {QStringLiteral("Juros"), fator * l.at(5).toDouble()},
                                                 {QStringLiteral("Multa"), fator * l.at(6).toDouble()},
                                                 {QStringLiteral("ValorCtaCorrente"), l.at(7).toDouble()}};
            // The callback is set again for every row because valores is rebuilt per row; the name
            // after ':' is looked up, so "@:Juros" reads Juros and an unknown name reads 0.
            for (TLinhaMalha& m : malha[l.at(2).toInt()]) {
                m.formula->SetOnGetValue([&valores](const QString& operando, double& valor) {
                    valor = valores.value(operando.mid(operando.indexOf(QLatin1Char(':')) + 1).trimmed());
                });
                // Rounded to four places; zero or negative values make no entry, so a movement
                // line using Liquido (1 × 0) is skipped while ValorCtaCorrente gives 25.
                const TKxDecimal valor = TKxDecimal::FromDouble(m.formula->Calculate(), 4);
                if (valor.Sign() <= 0)
                    continue;
                // Origin 5 takes the cost-centre account (column 9); every other origin takes
                // column 8.
                lancamentos.append({lote, m.tipo, m.origem == 5 ? l.at(9).toString() : l.at(8).toString(), valor});
            }
        }
    }
    // Only the entry count is returned; main compares it with Libera's.
    return lancamentos.size();
}

}  // namespace

int main(int argc, char** argv)
{
    TKxDiskBench bench(argc, argv);
    if (!bench.FolderReady())
        return 1;
    try {
        TKxBenchDatabase banco(bench.Folder(), QStringLiteral("liberacaocontabil.fdb"));
        TKxConnection& c = banco.Connection();
        // Runs after the database exists and before Cria writes through the connection.
        TKxConnection::LoadDatabaseIds();
        RunTimeSession()->SetCompany(1);
        QElapsedTimer timer;
        timer.start();
        Cria(c);
        std::printf("database with %d payables, %d receivables and %d movements made in %.1f s\n", kPagar, kReceber,
                    kMovimentos, timer.elapsed() / 1000.0);
        // Untimed first run of each side; their counts decide the pass flag given to
        // KxBenchResultado.
        const int nossos = Libera();
        const int teto = Teto(c);
        std::printf("entries: release %d, direct code %d\n", nossos, teto);
        QVector<double> liberacao, direto;
        // Rounds alternate release and direct code, and medians are compared.
        for (int r = 0; r < kRodadas; ++r) {
            timer.restart();
            Libera();
            liberacao.append(timer.nsecsElapsed() / 1e9);
            timer.restart();
            Teto(c);
            direto.append(timer.nsecsElapsed() / 1e9);
        }
        const double a = KxBenchMedian(liberacao);
        const double b = KxBenchMedian(direto);
        const double razao = a / b;
        std::printf("release: %.3f s; direct code: %.3f s (medians of %d)\n", a, b, kRodadas);
        // Exit status 2 means the ratio passed 2x; status 1 means a count mismatch, a failed
        // result report or an exception.
        const bool ok = razao <= 2.0;
        std::printf("ratio %.2fx, ceiling 2x: %s\n", razao, ok ? "ok" : "MISSED");
        // Both make as many entries.
        if (!KxBenchResultado("liberacaocontabil", a, b, "s", TKxBenchMeta::Razao(2), nossos == teto && nossos > 0))
            return 1;
        // Clears the default connection before banco goes out of scope on return.
        TKxConnection::SetDefault(nullptr);
        return ok ? 0 : 2;
    } catch (const EKxError& e) {
        // Exceptions of the product's own type report their message; any other standard exception
        // reports what().
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
