// Measures the batch settlement of receivable titles on a fresh database on
// the disk (forced writes on): 1,000 open titles of two apportionment rows
// each, settled in full through TCRecBaixaLoteHandle::Baixa, one transaction
// per title (the listed balance compared, receipt row, occurrence, link, bank
// movement with its apportionment, the title's amounts), beside a ceiling of
// the same reads and writes by plain prepared statements, also one
// transaction per title. Rounds taken in turns on fresh titles, so that a
// change in the disk's pace falls on both. The batch should stay within 2x.
#include "benchcomum.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"

#include "crecbaixalotehandle.h"

#include <QDate>
#include <QElapsedTimer>
#include <QTime>

#include <cstdio>

namespace {

using KxBench::Texto;

// Titles per side and round; each round creates 2*kTitulos titles, the first half for the batch
// and the second half for TPlano.
const int kTitulos = KxBench::Tamanho(1000, 5);
const int kRodadas = KxBench::Tamanho(3, 1);
// The document type given to the batch, also read by m_tipoDoc in TPlano.
constexpr int kTipoDoc = 40;
// Issue date of the titles and receipt date of each settlement.
const QDate kEmissao(2026, 3, 2);
const QDate kRecebimento(2026, 3, 10);

// Receivable titles de..ate-1 of client 100 and account 1, 100.00 each,
// apportioned 70/30, all open, issued on `emissao` and due 30 days later.
void CriaTitulos(TKxConnection& c, int de, int ate)
{
    // tx is built first so that the statements can take the connection's active transaction. All
    // titles and apportionment rows commit together at the end.
    TKxTransacao tx(&c);
    TFbStatement titulo(c.Database(), *c.ActiveTransaction());
    // Five parameters: key, NUMDOCTO, and the issue, due and forecast dates. Value 100, nothing
    // received and situation 1 are literals.
    titulo.Prepare(QStringLiteral(
        "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DESCRICAO, FK_INDICE, DISTRIBUICAOLUCROS, "
        "FK_TIPODOC, FK_SITUACAO, FK_ORIGEMDOC, DTEMISSAO, DTVENCIMENTO, DTPREVISAOREC, VALORPARCELA, "
        "VALORRECEBIDO, VALORBRUTORECEBIDO, FK_CONTACORRENTE) VALUES (?, 1, 100, ?, 'TITULO', 'R$', '1', 100, 1, "
        "1000, ?, ?, ?, 100, 0, 0, 1)"));
    TFbStatement rateio(c.Database(), *c.ActiveTransaction());
    // The key comes from the sequence inside the INSERT, so there is no NextID call per row; the
    // cost centre is 1 on every row.
    rateio.Prepare(QStringLiteral("INSERT INTO FINCRECAPROPRATEIO (PK_CRECAPROPRATEIO, FK_CREC, FK_APROPFINAN, "
                                  "FK_CENTROCUSTO, VALORRATEIO) VALUES (NEXT VALUE FOR FINCRECAPROPRATEIO, ?, ?, 1, ?)"));
    for (int k = de; k < ate; ++k) {
        titulo.SetParam(0, k);
        // NUMDOCTO is "R-" followed by the key: title 7 gets "R-7".
        titulo.SetParam(1, QStringLiteral("R-%1").arg(k));
        titulo.SetParam(2, kEmissao);
        titulo.SetParam(3, kEmissao.addDays(30));
        titulo.SetParam(4, kEmissao.addDays(30));
        titulo.Execute();
        // Appropriations 11 and 12 at 70.00 and 30.00 add up to the title's 100, so the copied
        // apportionment adds up to each movement's value.
        for (const auto& [aprop, valor] : {std::pair{11, "70.00"}, std::pair{12, "30.00"}}) {
            rateio.SetParam(0, k);
            rateio.SetParam(1, aprop);
            rateio.SetParam(2, QVariant::fromValue(KxBench::Decimal(valor)));
            rateio.Execute();
        }
    }
    tx.Commit();
}

// Through the batch, as "Baixar Lote" settles the marked titles.
void PeloLote(int de, int ate)
{
    // The batch fields mirror the literals in TPlano: receipt and document issue both on
    // kRecebimento, document number ".", type kTipoDoc and account 1.
    TLoteBaixaCRec lote;
    lote.DtRecebimento = kRecebimento;
    lote.DtEmissaoDocto = kRecebimento;
    lote.NumDoctoRec = QStringLiteral(".");
    lote.TipoDoc = kTipoDoc;
    lote.ContaCorrente = 1;
    QVector<TTituloLoteCRec> titulos;
    // Each title is listed with 100.00, the open balance it was created with, for the batch to
    // compare.
    for (int k = de; k < ate; ++k)
        titulos.append({k, KxBench::Decimal("100.00")});
    lote.ValorLote = KxBench::Decimal("100.00");
    int baixados = 0;
    // Baixa reports how many titles it settled; fewer than listed throws, for example "998 of 1000
    // titles settled".
    TCRecBaixaLoteHandle::Baixa(lote, titulos, &baixados);
    if (baixados != ate - de)
        throw EKxError(QStringLiteral("%1 of %2 titles settled").arg(baixados).arg(ate - de));
}

// The ceiling: the same reads and writes by statements prepared once, one
// transaction per title.
class TPlano {
public:
    // m_tx is built on the database; the statements, declared after it, are bound to it.
    explicit TPlano(TKxConnection& c) : m_c(c), m_tx(c.Database())
    {
        // Every statement is prepared once, before any timed round.
        const auto prepara = [&](TFbStatement& s, const char* sql) { s.Prepare(QString::fromUtf8(sql)); };
        prepara(m_titulo,
                "SELECT FK_SITUACAO, VALORPARCELA, VALORJUROS, VALORMULTA, VALOROUTROSACRES, VALORDESCONTO, "
                "VALORABATIMENTO, VALOROUTRASDEDUC, VALORRECEBIDO, VALORBRUTORECEBIDO, FK_CLIFOR, FK_TIPODOC, "
                "FK_CONTACORRENTE, DTEMISSAO, NUMDOCTO, DESCRICAO, FK_INDICE, DISTRIBUICAOLUCROS "
                "FROM FINCREC WHERE PK_CREC = ?");
        // The open balance: parcel plus additions, minus deductions and the amount already
        // received, with each NULL taken as 0. A fresh title gives 100, and Um reads column 1 and
        // drops it.
        prepara(m_saldo,
                "SELECT FK_SITUACAO, COALESCE(VALORPARCELA, 0) + COALESCE(VALORJUROS, 0) + COALESCE(VALORMULTA, 0) + "
                "COALESCE(VALOROUTROSACRES, 0) - COALESCE(VALORDESCONTO, 0) - COALESCE(VALORABATIMENTO, 0) - "
                "COALESCE(VALOROUTRASDEDUC, 0) - COALESCE(VALORBRUTORECEBIDO, 0) FROM FINCREC WHERE PK_CREC = ?");
        // A second read of the same row, this time taking its lock with WITH LOCK.
        prepara(m_trava,
                "SELECT FK_SITUACAO, VALORPARCELA, VALORJUROS, VALORMULTA, VALOROUTROSACRES, VALORDESCONTO, "
                "VALORABATIMENTO, VALOROUTRASDEDUC, VALORRECEBIDO, VALORBRUTORECEBIDO FROM FINCREC "
                "WHERE PK_CREC = ? WITH LOCK");
        // Run for its round trip only; Um drops this result, as it does for m_linkExiste,
        // m_tipoDoc and m_empresaConta.
        prepara(m_usuario, "SELECT 1 FROM WFCOOPERADOR WHERE PK_COOPERADOR = ?");
        // Server time, used as the receipt's DTOCORRENCIA.
        prepara(m_agora, "SELECT CAST(CURRENT_TIMESTAMP AS TIMESTAMP) FROM RDB$DATABASE");
        // Document number '.' and DTEMISSAODOCTO match the batch's NumDoctoRec and DtEmissaoDocto.
        prepara(m_baixa,
                "INSERT INTO FINCRECDOCBAIXA (PK_CRECDOCBAIXA, FK_CONTACORRENTE, FK_TIPODOC, FK_SITUACAO, FK_USUARIOS, "
                "DTOCORRENCIA, DTRECEBIMENTO, VALORDOCTOREC, VALORJUROSREC, VALORMULTAREC, VALOROUTROSACRES, "
                "VALORDESCONTO, VALORABATIMENTO, VALOROUTRASDEDUC, VALORADIANTAMENTO, NUMDOCTOREC, DTEMISSAODOCTO) "
                "VALUES (?, 1, 40, 10, 1, ?, ?, ?, 0, 0, 0, 0, 0, 0, 0, '.', ?)");
        prepara(m_ocorrencia,
                "INSERT INTO FINCRECOCORRENCIA (PK_CRECOCORRENCIA, FK_CREC, FK_SITUACAO, FK_USUARIOS, DTOCORRENCIA, "
                "HROCORRENCIA, DESCRICAO) VALUES (?, ?, 10, 1, CURRENT_DATE, ?, 'BAIXA TOTAL REALIZADA')");
        prepara(m_linkExiste, "SELECT 1 FROM FINCRECDOCBAIXALINK WHERE FK_CREC = ? AND FK_CRECDOCBAIXA = ?");
        prepara(m_link,
                "INSERT INTO FINCRECDOCBAIXALINK (PK_CRECDOCBAIXALINK, FK_CREC, FK_CRECDOCBAIXA) VALUES (?, ?, ?)");
        prepara(m_tipoDoc,
                "SELECT GERAMOVTOCTACORR, DIAPAGOPERADORA, QTDDIASPARACRED FROM FINTIPODOC WHERE PK_TIPODOC = ?");
        prepara(m_empresaConta, "SELECT FK_EMPRESAS FROM ALLCONTACORRENTE WHERE PK_CONTACORRENTE = ?");
        // Origin 50, with FK_ORIGEMDOCID set to the receipt key, is the pair that Contagem joins
        // on; 'C' and client 100 are literals.
        prepara(m_movimento,
                "INSERT INTO FINMOVCTACORR (PK_MOVCTACORR, FK_EMPRESAS, FK_CONTACORRENTE, FK_ORIGEMDOC, "
                "FK_ORIGEMDOCID, FK_SITUACAO, FK_INDICE, FK_TIPODOC, NUMDOCTO, FK_CLIFOR, NUMDOCTOORIGEM, DTMOVTO, "
                "VALORMOVTO, TIPOMOVTO, DTOCORRENCIA, FK_USUARIOS, DESCRICAO, DISTRIBUICAOLUCROS) "
                "VALUES (?, 1, 1, 50, ?, 1, 'R$', 40, ?, 100, '.', ?, ?, 'C', CURRENT_DATE, 1, ?, '1')");
        // Ordered by key, so the movement's rows follow the title's apportionment order.
        prepara(m_rateios,
                "SELECT FK_CENTROCUSTO, FK_APROPFINAN, VALORRATEIO FROM FINCRECAPROPRATEIO WHERE FK_CREC = ? "
                "ORDER BY PK_CRECAPROPRATEIO");
        prepara(m_rateioMov,
                "INSERT INTO FINMOVCTACORRAPROPRATEIO (PK_MOVCTACORRAPROPRATEIO, FK_MOVCTACORR, FK_APROPFINAN, "
                "FK_CENTROCUSTO, VALORRATEIO) VALUES (?, ?, ?, ?, ?)");
        // Situation 10 is what the first query of Contagem counts as settled.
        prepara(m_atualiza,
                "UPDATE FINCREC SET VALORRECEBIDO = ?, VALORBRUTORECEBIDO = ?, FK_SITUACAO = 10, "
                "DTOCORRENCIA = CURRENT_DATE, DTLIQUIDACAO = ? WHERE PK_CREC = ?");
    }

    // One transaction per title, unlike the range-wide one of the payables bench. A failure rolls
    // back only the current title if its transaction is still active, then rethrows; earlier
    // titles stay committed.
    void Baixa(int de, int ate)
    {
        for (int k = de; k < ate; ++k) {
            m_tx.Start();
            try {
                Um(k);
                m_tx.Commit();
            } catch (...) {
                if (m_tx.IsActive())
                    m_tx.Rollback();
                throw;
            }
        }
    }

private:
    // Next key for the table from the connection, one call per row.
    qint64 Chave(const char* tabela) { return m_c.NextID(QString::fromLatin1(tabela), false); }

    void Um(int k)
    {
        m_titulo.SetParam(0, k);
        m_titulo.Execute();
        // A missing title throws before anything is written for it.
        if (!m_titulo.Fetch())
            throw EKxError(QStringLiteral("title %1 missing").arg(k));
        // Indexes follow the SELECT list from 0: 14 is NUMDOCTO and 15 is DESCRICAO.
        const QString descricao = m_titulo.Value(15).toString();
        const QString numero = m_titulo.Value(14).toString();
        // Closed so that the same statement can run again for the next title.
        m_titulo.CloseCursor();
        m_saldo.SetParam(0, k);
        // Column 1 is the computed balance; the value is dropped.
        KxBench::Valor(m_saldo, 1);
        m_trava.SetParam(0, k);
        KxBench::Valor(m_trava, 0);
        m_usuario.SetParam(0, 1);
        KxBench::Valor(m_usuario, 0);
        const QVariant agora = KxBench::Valor(m_agora, 0);
        const TKxDecimal valor = KxBench::Decimal("100.00");

        // Ties the receipt to its link and becomes the movement's FK_ORIGEMDOCID.
        const qint64 baixa = Chave("FINCRECDOCBAIXA");
        m_baixa.SetParam(0, baixa);
        m_baixa.SetParam(1, agora);
        m_baixa.SetParam(2, kRecebimento);
        m_baixa.SetParam(3, QVariant::fromValue(valor));
        m_baixa.SetParam(4, kRecebimento);
        m_baixa.Execute();
        m_ocorrencia.SetParam(0, Chave("FINCRECOCORRENCIA"));
        m_ocorrencia.SetParam(1, k);
        // Time of day as "HH:mm".
        m_ocorrencia.SetParam(2, QTime::currentTime().toString(QStringLiteral("HH:mm")));
        m_ocorrencia.Execute();
        m_linkExiste.SetParam(0, k);
        m_linkExiste.SetParam(1, baixa);
        KxBench::Valor(m_linkExiste, 0);
        m_link.SetParam(0, Chave("FINCRECDOCBAIXALINK"));
        m_link.SetParam(1, k);
        m_link.SetParam(2, baixa);
        m_link.Execute();
        m_tipoDoc.SetParam(0, kTipoDoc);
        KxBench::Valor(m_tipoDoc, 0);
        m_empresaConta.SetParam(0, 1);
        KxBench::Valor(m_empresaConta, 0);

        // The key that the apportionment rows point back to.
        const qint64 movimento = Chave("FINMOVCTACORR");
        m_movimento.SetParam(0, movimento);
        m_movimento.SetParam(1, baixa);
        m_movimento.SetParam(2, numero);
        m_movimento.SetParam(3, kRecebimento);
        m_movimento.SetParam(4, QVariant::fromValue(valor));
        m_movimento.SetParam(5, descricao);
        m_movimento.Execute();
        m_rateios.SetParam(0, k);
        // r[1] goes to FK_APROPFINAN, r[0] to FK_CENTROCUSTO and r[2] to VALORRATEIO, following
        // the insert's column order; a title created by CriaTitulos has two rows.
        const QVector<QVector<QVariant>> rateios = KxBench::Linhas(m_rateios);
        for (const auto& r : rateios) {
            m_rateioMov.SetParam(0, Chave("FINMOVCTACORRAPROPRATEIO"));
            m_rateioMov.SetParam(1, movimento);
            m_rateioMov.SetParam(2, r[1]);
            m_rateioMov.SetParam(3, r[0]);
            m_rateioMov.SetParam(4, r[2]);
            m_rateioMov.Execute();
        }
        m_atualiza.SetParam(0, QVariant::fromValue(valor));
        m_atualiza.SetParam(1, QVariant::fromValue(valor));
        // Liquidation on the receipt date; gross and net received are both 100.00.
        m_atualiza.SetParam(2, kRecebimento);
        m_atualiza.SetParam(3, k);
        m_atualiza.Execute();
    }

    // m_c and m_tx must stay declared before the statements. Members are initialised in
    // declaration order, and the statements read both as they are built.
    TKxConnection& m_c;
    TFbTransaction m_tx;
    TFbStatement m_titulo{m_c.Database(), m_tx}, m_saldo{m_c.Database(), m_tx}, m_trava{m_c.Database(), m_tx},
        m_usuario{m_c.Database(), m_tx}, m_agora{m_c.Database(), m_tx}, m_baixa{m_c.Database(), m_tx},
        m_ocorrencia{m_c.Database(), m_tx}, m_linkExiste{m_c.Database(), m_tx}, m_link{m_c.Database(), m_tx},
        m_tipoDoc{m_c.Database(), m_tx}, m_empresaConta{m_c.Database(), m_tx}, m_movimento{m_c.Database(), m_tx},
        m_rateios{m_c.Database(), m_tx}, m_rateioMov{m_c.Database(), m_tx}, m_atualiza{m_c.Database(), m_tx};
};

// Both sides wrote the same rows: per side, the titles settled, links,
// occurrences, movements and their apportionment.
QString Contagem(TKxConnection& c, int de, int ate)
{
    // An inclusive range of keys: de = 2001 and ate = 3001 give " BETWEEN 2001 AND 3000".
    const QString faixa = QStringLiteral(" BETWEEN %1 AND %2").arg(de).arg(ate - 1);
    // The shared tail of the movement query: movements of origin 50 reached through the title's
    // links.
    const QString movimentos = QStringLiteral(
        "FROM FINMOVCTACORR M JOIN FINCRECDOCBAIXALINK L ON L.FK_CRECDOCBAIXA = M.FK_ORIGEMDOCID AND "
        "M.FK_ORIGEMDOC = 50 WHERE L.FK_CREC");
    // Five parts joined by '|': settled titles with the sum of gross received, links, occurrences,
    // movements with their sum, and apportionment with its sum. The sides match only as identical
    // strings.
    return Texto(c, QStringLiteral("SELECT COUNT(*) || '/' || SUM(VALORBRUTORECEBIDO) FROM FINCREC WHERE "
                                   "FK_SITUACAO = 10 AND PK_CREC") + faixa) +
           "|" + Texto(c, QStringLiteral("SELECT COUNT(*) FROM FINCRECDOCBAIXALINK WHERE FK_CREC") + faixa) + "|" +
           Texto(c, QStringLiteral("SELECT COUNT(*) FROM FINCRECOCORRENCIA WHERE FK_CREC") + faixa) + "|" +
           Texto(c, QStringLiteral("SELECT COUNT(*) || '/' || SUM(M.VALORMOVTO) ") + movimentos + faixa) + "|" +
           Texto(c, QStringLiteral("SELECT COUNT(*) || '/' || SUM(R.VALORRATEIO) FROM FINMOVCTACORRAPROPRATEIO R "
                                   "JOIN FINMOVCTACORR M ON M.PK_MOVCTACORR = R.FK_MOVCTACORR JOIN "
                                   "FINCRECDOCBAIXALINK L ON L.FK_CRECDOCBAIXA = M.FK_ORIGEMDOCID AND "
                                   "M.FK_ORIGEMDOC = 50 WHERE L.FK_CREC") + faixa);
}

} // namespace

int main(int argc, char** argv)
{
    // Returns no value when the two sides' rows differ; otherwise returns whether the ratio kept
    // within 2.
    const auto mede = [](TKxConnection& c, QElapsedTimer& timer) -> std::optional<bool> {
        // Client 100 and account 1 are the literals that the titles and the plain movement carry.
        for (const char* sql : {"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR) VALUES (100, "
                                "'CLIENTE', '1', '0')",
                                "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, NUMERO, DESCRICAO) "
                                "VALUES (1, 1, '1234-5', 'CAIXA')"})
            kxsql::Exec(&c, QString::fromLatin1(sql));
        // Batch side 1..N of each round, plain side N+1..2N.
        for (int r = 0; r < kRodadas; ++r)
            CriaTitulos(c, 1 + r * 2 * kTitulos, 1 + (r + 1) * 2 * kTitulos);
        std::printf("database and %d titles created in %.1f s\n", 2 * kRodadas * kTitulos, timer.elapsed() / 1000.0);

        // Warm-up of both paths on titles of their own.
        CriaTitulos(c, 900001, 900021);
        // The warm-up titles 900001..900020 lie outside every round's range, and neither path is
        // timed here. TPlano is prepared before the rounds.
        PeloLote(900001, 900011);
        TPlano plano(c);
        plano.Baixa(900011, 900021);

        // Seconds summed over all rounds, per side.
        double loteS = 0, planoS = 0;
        for (int r = 0; r < kRodadas; ++r) {
            const int base = 1 + r * 2 * kTitulos;
            timer.restart();
            // Batch first and plain second in each round, on separate restarts of the one timer.
            PeloLote(base, base + kTitulos);
            loteS += timer.nsecsElapsed() / 1e9;
            timer.restart();
            plano.Baixa(base + kTitulos, base + 2 * kTitulos);
            planoS += timer.nsecsElapsed() / 1e9;
            // Compared after every round; a mismatch prints both strings and returns no value.
            const QString a = Contagem(c, base, base + kTitulos);
            const QString b = Contagem(c, base + kTitulos, base + 2 * kTitulos);
            if (a != b) {
                std::fprintf(stderr, "rows do not match: batch %s, plain %s\n", qPrintable(a), qPrintable(b));
                return std::nullopt;
            }
            if (r == 0)
                std::printf("rows per side: %s\n", qPrintable(a));
        }
        const int total = kRodadas * kTitulos;
        // A ratio above 1 means the batch took longer than the plain statements.
        const double razao = loteS / planoS;
        std::printf("%d titles of two apportionment rows settled in full, one transaction per title\n", total);
        // Rate and cost per title come from the summed times: 3,000 titles in 6 s give 500
        // titles/s, 2.000 ms each.
        std::printf("batch settlement: %.0f titles/s (%.3f ms each); plain statements: %.0f titles/s (%.3f ms each)\n",
                    total / loteS, 1000.0 * loteS / total, total / planoS, 1000.0 * planoS / total);
        const bool ok = razao <= 2.0;
        std::printf("ratio %.2fx, ceiling 2x: %s\n", razao, ok ? "ok" : "MISSED");
        // The rows of both sides were compared in each round.
        KxBenchResultado("contasreceber", 1000.0 * loteS / total, 1000.0 * planoS / total, "ms", TKxBenchMeta::Razao(2),
                         true);
        return ok;
    };
    // Hands over the database file name and the measuring lambda; the exit code is whatever
    // KxRunPostingBench returns.
    return KxRunPostingBench(argc, argv, QStringLiteral("contasreceber.fdb"), mede);
}
