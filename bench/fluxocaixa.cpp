// Measures the cash flow on a fresh database on the disk: a year of 5,000
// receivables, 5,000 payables and 10,000 movements (two apportionment rows
// each, a fifth of the movements settling a title) over six accounts, run as
// kinds A, S and SD by the engine. Beside it, the ceiling runs the same
// selections and per-record look-ups as prepared statements in one read-only
// transaction and appends the same rows to a plain in-memory table. Aim:
// within 2x of the ceiling.
#include "benchcomum.h"
#include "dmflx.h"
#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxconnection.h"
#include "kxsql.h"

#include <QDate>
#include <QHash>
#include <QElapsedTimer>

#include <cstdio>
#include <vector>

namespace {

const int kTitulos = KxBench::Tamanho(5000, 30);
const int kMovimentos = KxBench::Tamanho(10000, 60);
constexpr int kContas = 6;
constexpr int kRodadas = 1;
const QDate kInicio(2025, 1, 1);
const QDate kFim(2025, 12, 31);

void Prepara(TKxConnection& c)
{
    const char* bancos[] = {"001", "033", "104", "237", "341", "356"};
    QStringList sql{
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, RECEITADESPESA) VALUES (100, 'CLIENTE', '0')",
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, RECEITADESPESA) VALUES (200, 'FORNECEDOR', '0')",
        "INSERT INTO FINAPROPFINANGRUPO (PK_APROPFINANGRUPO, CODIGO, DESCRICAO) VALUES (1, '1', 'GRUPO')",
        "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, DESCRICAO, FK_APROPFINANGRUPO) VALUES (11, 'A', 1)",
        "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, DESCRICAO, FK_APROPFINANGRUPO) VALUES (12, 'B', 1)",
    };
    for (int i = 0; i < kContas; ++i) {
        // The banks a new database ships are there already.
        sql << QStringLiteral("UPDATE OR INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO) VALUES ('%1', 'BANCO %1') "
                              "MATCHING (PK_BANCOS)").arg(bancos[i]);
        sql << QStringLiteral("INSERT INTO ALLAGENCIABANCARIA (PK_AGENCIABANCARIA, FK_BANCO, NUMEROAGENCIA) "
                              "VALUES (%1, '%2', '%1')").arg(i + 1).arg(bancos[i]);
        sql << QStringLiteral("INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, CODIGO, "
                              "FK_AGENCIABANCARIA, NUMERO, COMPOEFLUXOCAIXA, ATIVO) VALUES (%1, 1, 'C%1', %1, '%1', '1', '1')")
                   .arg(i + 1);
    }
    for (const QString& s : sql)
        kxsql::Exec(&c, s);

    TFbTransaction tx(c.Database());
    tx.Start();
    TFbStatement crec(c.Database(), tx), cpag(c.Database(), tx), rrec(c.Database(), tx), rpag(c.Database(), tx);
    crec.Prepare("INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DESCRICAO, FK_TIPODOC, FK_SITUACAO, "
                 "FK_ORIGEMDOC, DTVENCIMENTO, DTPREVISAOREC, VALORPARCELA, FK_CONTACORRENTE) "
                 "VALUES (?, 1, 100, ?, 'TITULO', 1, 1, 10, ?, ?, 100, ?)");
    cpag.Prepare("INSERT INTO FINCPAG (PK_CPAG, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DESCRICAO, FK_TIPODOC, FK_SITUACAO, "
                 "FK_ORIGEMDOC, DTVENCIMENTO, DTPREVISAOPAG, VALORPARCELA, FK_CONTACORRENTE) "
                 "VALUES (?, 1, 200, ?, 'TITULO', 1, 1, 10, ?, ?, 100, ?)");
    rrec.Prepare("INSERT INTO FINCRECAPROPRATEIO (PK_CRECAPROPRATEIO, FK_CREC, FK_APROPFINAN, VALORRATEIO) VALUES (?, ?, ?, ?)");
    rpag.Prepare("INSERT INTO FINCPAGAPROPRATEIO (PK_CPAGAPROPRATEIO, FK_CPAG, FK_APROPFINAN, VALORRATEIO) VALUES (?, ?, ?, ?)");
    for (int k = 1; k <= kTitulos; ++k) {
        const QDate dia = kInicio.addDays(k % 365);
        for (TFbStatement* s : {&crec, &cpag}) {
            s->SetParam(0, k);
            s->SetParam(1, QStringLiteral("T-%1").arg(k));
            s->SetParam(2, dia);
            s->SetParam(3, dia);
            s->SetParam(4, k % kContas + 1);
            s->Execute();
        }
        for (TFbStatement* s : {&rrec, &rpag}) {
            for (int n = 0; n < 2; ++n) {
                s->SetParam(0, k * 2 + n);
                s->SetParam(1, k);
                s->SetParam(2, 11 + n);
                s->SetParam(3, QVariant::fromValue(TKxDecimal(n == 0 ? 700000 : 300000, 4)));
                s->Execute();
            }
        }
    }
    TFbStatement brec(c.Database(), tx), lrec(c.Database(), tx), bpag(c.Database(), tx), lpag(c.Database(), tx);
    brec.Prepare("INSERT INTO FINCRECDOCBAIXA (PK_CRECDOCBAIXA, FK_SITUACAO) VALUES (?, 9)");
    lrec.Prepare("INSERT INTO FINCRECDOCBAIXALINK (PK_CRECDOCBAIXALINK, FK_CREC, FK_CRECDOCBAIXA) VALUES (?, ?, ?)");
    bpag.Prepare("INSERT INTO FINCPAGDOCBAIXA (PK_CPAGDOCBAIXA, FK_SITUACAO) VALUES (?, 9)");
    lpag.Prepare("INSERT INTO FINCPAGDOCBAIXALINK (PK_CPAGDOCBAIXALINK, FK_CPAG, FK_CPAGDOCBAIXA) VALUES (?, ?, ?)");
    TFbStatement mov(c.Database(), tx), rmov(c.Database(), tx);
    mov.Prepare("INSERT INTO FINMOVCTACORR (PK_MOVCTACORR, FK_EMPRESAS, FK_CONTACORRENTE, DTMOVTO, VALORMOVTO, TIPOMOVTO, "
                "FK_SITUACAO, FK_ORIGEMDOC, FK_ORIGEMDOCID, FK_TIPODOC, NUMDOCTO, DESCRICAO, FK_CLIFOR) "
                "VALUES (?, 1, ?, ?, ?, ?, 1, ?, ?, 1, ?, 'MOVIMENTO', ?)");
    rmov.Prepare("INSERT INTO FINMOVCTACORRAPROPRATEIO (PK_MOVCTACORRAPROPRATEIO, FK_MOVCTACORR, FK_APROPFINAN, "
                 "VALORRATEIO) VALUES (?, ?, ?, ?)");
    for (int k = 1; k <= kMovimentos; ++k) {
        const bool credito = k % 2 == 0;
        const int titulo = k / 2 + 1;
        const bool baixa = k % 5 == 0 && titulo <= kTitulos;
        if (baixa) {
            TFbStatement& b = credito ? brec : bpag;
            TFbStatement& l = credito ? lrec : lpag;
            b.SetParam(0, k);
            b.Execute();
            l.SetParam(0, k);
            l.SetParam(1, titulo);
            l.SetParam(2, k);
            l.Execute();
        }
        mov.SetParam(0, k);
        mov.SetParam(1, k % kContas + 1);
        mov.SetParam(2, kInicio.addDays((k * 7) % 365));
        mov.SetParam(3, QVariant::fromValue(TKxDecimal(400000, 4)));
        mov.SetParam(4, credito ? QStringLiteral("C") : QStringLiteral("D"));
        mov.SetParam(5, baixa ? (credito ? 50 : 60) : 1000);
        mov.SetParam(6, baixa ? k : 0);
        mov.SetParam(7, baixa ? QStringLiteral("T-%1").arg(titulo) : QStringLiteral("M-%1").arg(k));
        mov.SetParam(8, credito ? 100 : 200);
        mov.Execute();
        for (int n = 0; n < 2; ++n) {
            rmov.SetParam(0, k * 2 + n);
            rmov.SetParam(1, k);
            rmov.SetParam(2, 11 + n);
            rmov.SetParam(3, QVariant::fromValue(TKxDecimal(200000, 4)));
            rmov.Execute();
        }
    }
    tx.Commit();
}

double Engine(const QString& tipo)
{
    TdmFlx motor;
    motor.TipoFluxo = tipo;
    motor.DataInicial = kInicio;
    motor.DataFinal = kFim;
    motor.ContasCorrentes = QStringLiteral("1,2,3,4,5,6");
    QElapsedTimer t;
    t.start();
    motor.GeraFluxo();
    return t.nsecsElapsed() / 1e6;
}

// The ceiling: the same selections and one-row look-ups, prepared once, in
// one read-only transaction, the rows appended to a plain table.
double Teto(TKxConnection& c, const QString& tipo)
{
    QElapsedTimer t;
    t.start();
    const bool sintetico = tipo == QLatin1String("S");
    TFbTransaction tx(c.Database());
    tx.Start(true);
    std::vector<std::vector<QVariant>> tabela;
    QHash<QString, int> linhas;
    auto grava = [&](const QString& chave, std::vector<QVariant> valores) {
        const auto it = linhas.constFind(chave);
        if (it == linhas.constEnd()) {
            linhas.insert(chave, int(tabela.size()));
            tabela.push_back(std::move(valores));
        } else {
            tabela[*it] = std::move(valores);
        }
    };
    for (const char* t2 : {"FINCREC", "FINCPAG"}) {
        const QString tab = QString::fromLatin1(t2);
        const QString pk = tab == "FINCREC" ? "PK_CREC" : "PK_CPAG";
        const QString prev = tab == "FINCREC" ? "DTPREVISAOREC" : "DTPREVISAOPAG";
        TFbStatement sel(c.Database(), tx);
        sel.Prepare(sintetico
            ? QStringLiteral("SELECT t.%1, t.%2, t.NUMDOCTO, r.FK_APROPFINAN, r.VALORRATEIO, a.DESCRICAO FROM %3 t "
                             "JOIN ALLCLIFOR c ON (c.PK_CLIFOR = t.FK_CLIFOR) JOIN %3APROPRATEIO r ON (r.FK_%4 = t.%1) "
                             "JOIN FINAPROPFINAN a ON (a.PK_APROPFINAN = r.FK_APROPFINAN) WHERE t.FK_SITUACAO <> 3 "
                             "AND t.%2 BETWEEN ? AND ? ORDER BY t.%2, t.%1").arg(pk, prev, tab, tab.mid(3))
            : QStringLiteral("SELECT t.%1, t.%2, t.NUMDOCTO, t.VALORPARCELA, c.NOME, (SELECT FIRST 1 r.FK_APROPFINAN "
                             "FROM %3APROPRATEIO r WHERE r.FK_%4 = t.%1) FROM %3 t JOIN ALLCLIFOR c ON "
                             "(c.PK_CLIFOR = t.FK_CLIFOR) WHERE t.FK_SITUACAO <> 3 AND t.%2 BETWEEN ? AND ? "
                             "ORDER BY t.%2, t.%1").arg(pk, prev, tab, tab.mid(3)));
        sel.SetParam(0, kInicio);
        sel.SetParam(1, kFim);
        TFbStatement pago(c.Database(), tx);
        pago.Prepare(QStringLiteral("SELECT FIRST 1 m.VALORMOVTO, m.DTMOVTO FROM FINMOVCTACORR m JOIN %1DOCBAIXALINK l "
                                    "ON (l.FK_%2DOCBAIXA = m.FK_ORIGEMDOCID) WHERE l.FK_%2 = ?").arg(tab, tab.mid(3)));
        TFbStatement grupo(c.Database(), tx);
        grupo.Prepare("SELECT FK_APROPFINANGRUPO FROM FINAPROPFINAN WHERE PK_APROPFINAN = ?");
        for (const auto& l : KxBench::Linhas(sel)) {
            if (tipo == QLatin1String("SD")) {
                pago.SetParam(0, l[0]);
                KxBench::Valor(pago, 0);
            }
            if (sintetico) {
                grupo.SetParam(0, l[3]);
                KxBench::Valor(grupo, 0);
            }
            grava(l[1].toString() + l[2].toString() + (sintetico ? l[3].toString() : QString()),
                  std::vector<QVariant>(l.begin(), l.end()));
        }
    }
    for (const char* letra : {"C", "D"}) {
        const bool receber = QLatin1String(letra) == QLatin1String("C");
        const QString tab = receber ? "FINCREC" : "FINCPAG";
        TFbStatement sel(c.Database(), tx);
        sel.Prepare(QStringLiteral("SELECT m.PK_MOVCTACORR, m.DTMOVTO, m.NUMDOCTO, m.VALORMOVTO, m.FK_ORIGEMDOCID, "
                                   "r.FK_APROPFINAN, r.VALORRATEIO FROM FINMOVCTACORR m JOIN FINMOVCTACORRAPROPRATEIO r "
                                   "ON (r.FK_MOVCTACORR = m.PK_MOVCTACORR) WHERE m.FK_SITUACAO IN (1, 2) AND "
                                   "m.DTMOVTO BETWEEN ? AND ? AND m.TIPOMOVTO = ? ORDER BY m.PK_MOVCTACORR"));
        sel.SetParam(0, kInicio);
        sel.SetParam(1, kFim);
        sel.SetParam(2, QString::fromLatin1(letra));
        TFbStatement fixo(c.Database(), tx), titulo(c.Database(), tx), nome(c.Database(), tx);
        fixo.Prepare(QStringLiteral("SELECT FIRST 1 t.FK_ORIGEMDOC FROM %1DOCBAIXALINK l JOIN %1 t ON (t.PK_%2 = l.FK_%2) "
                                    "WHERE l.FK_%2DOCBAIXA = ?").arg(tab, tab.mid(3)));
        titulo.Prepare(QStringLiteral("SELECT FIRST 1 t.VALORPARCELA FROM %1DOCBAIXALINK l JOIN %1 t ON (t.PK_%2 = l.FK_%2) "
                                      "JOIN %1DOCBAIXA b ON (b.PK_%2DOCBAIXA = l.FK_%2DOCBAIXA) WHERE b.PK_%2DOCBAIXA = ? "
                                      "AND b.FK_SITUACAO IN (9, 10)").arg(tab, tab.mid(3)));
        nome.Prepare(QStringLiteral("SELECT FIRST 1 c.NOME FROM %1DOCBAIXALINK l JOIN %1 t ON (t.PK_%2 = l.FK_%2) "
                                    "JOIN ALLCLIFOR c ON (c.PK_CLIFOR = t.FK_CLIFOR) WHERE l.FK_%2DOCBAIXA = ?")
                         .arg(tab, tab.mid(3)));
        qint64 anterior = -1;
        for (const auto& l : KxBench::Linhas(sel)) {
            if (!sintetico && l[0].toLongLong() == anterior)
                continue;
            anterior = l[0].toLongLong();
            if (l[4].toLongLong() > 0) {
                fixo.SetParam(0, l[4]);
                KxBench::Valor(fixo, 0);
                if (!sintetico) {
                    titulo.SetParam(0, l[4]);
                    KxBench::Valor(titulo, 0);
                    nome.SetParam(0, l[4]);
                    KxBench::Valor(nome, 0);
                }
            }
            grava(l[1].toString() + l[2].toString() + (sintetico ? l[5].toString() : QString()),
                  std::vector<QVariant>(l.begin(), l.end()));
        }
    }
    tx.Commit();
    return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    const auto mede = [](TKxConnection& c, QElapsedTimer& timer) -> std::optional<bool> {
        Prepara(c);
        std::printf("database filled in %.1f s\n", timer.elapsed() / 1000.0);
        bool ok = true;
        // KOVA_BENCH_TIPOS narrows the kinds run ("A,S"), for profiling one of them.
        QStringList tipos = qEnvironmentVariable("KOVA_BENCH_TIPOS").split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (tipos.isEmpty())
            tipos = {QStringLiteral("A"), QStringLiteral("S"), QStringLiteral("SD")};
        for (const QString& tipoTexto : tipos) {
            const QByteArray tipoLatin = tipoTexto.toLatin1();
            const char* tipo = tipoLatin.constData();
            std::vector<double> nossos, tetos;
            for (int r = 0; r < kRodadas; ++r) {
                nossos.push_back(Engine(QString::fromLatin1(tipo)));
                tetos.push_back(Teto(c, QString::fromLatin1(tipo)));
            }
            const double nosso = KxBenchMedian(nossos);
            const double teto = KxBenchMedian(tetos);
            const double razao = nosso / teto;
            ok = ok && razao <= 2.0;
            std::printf("kind %s over a year (median of %d): engine %.1f ms; prepared statements %.1f ms; ratio %.2fx %s\n",
                        tipo, kRodadas, nosso, teto, razao, razao <= 2.0 ? "ok" : "MISSED");
            // The ceiling keeps its rows in a plain table of its own: nothing compared with the flow's.
            KxBenchResultado(qPrintable(QStringLiteral("fluxocaixa/") + tipoTexto), nosso, teto, "ms",
                             TKxBenchMeta::Razao(2), std::nullopt);
        }
        return ok;
    };
    return KxRunPostingBench(argc, argv, QStringLiteral("fluxocaixa.fdb"), mede);
}
