// Measures the write-off of payable titles on a fresh database on the disk
// (forced writes on): 1,000 open titles of two apportionment rows each,
// written off in full in one transaction through TfinCPag::EfetuaBaixa
// (write-off row, occurrence, link, bank movement with its apportionment, the
// title's amounts), beside a ceiling of the same reads and writes by plain
// prepared statements. Rounds taken in turns on fresh titles, so that a change
// in the disk's pace falls on both. The posting should stay within 2x.
#include "benchcomum.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxvalues.h"
#include "runtimesession.h"
#include "erpinfo.h"

#include "fincpag.h"
#include "fincpagdocbaixa.h"
#include "kxsql.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTime>

#include <cstdio>

namespace {

using KxBench::Texto;

// Titles per side and round; each round creates 2*kTitulos titles, the first half for the entity
// and the second half for TPlano.
const int kTitulos = KxBench::Tamanho(1000, 5);
const int kRodadas = KxBench::Tamanho(3, 1);
// Issue date of every title and payment date of every write-off, on both sides.
const QDate kEmissao(2026, 3, 2);
const QDate kPagamento(2026, 3, 10);

// Through the entity, as a screen or the batch write-off posts them.
void PelaEntidade(TKxConnection& c, int de, int ate)
{
    // One entity and its write-off document serve every title of the range; each pass reloads
    // both.
    auto titulo = TEntidadeCustom::Create<TfinCPag>();
    TfinCPagDocBaixa* baixa = titulo->DocBaixa();
    // The whole range is one transaction: Commit is reached only after every title of the range
    // has been written off.
    TKxTransacao tx(&c);
    for (int k = de; k < ate; ++k) {
        // A title missing from the range stops the run, naming its key.
        if (!titulo->Load(k))
            throw EKxError(QStringLiteral("title %1 missing").arg(k));
        // A fresh set for each write-off: the rows of this transaction are written already.
        baixa->Load(-1);
        // Insert on the fresh set: type 40, account 1, the payment date and 100.00, the same
        // values that the insert of TPlano writes.
        baixa->Insert();
        TKxDataSet* ds = baixa->DataSet();
        ds->FieldByName(QStringLiteral("FK_TIPODOC"))->SetAsInteger(40);
        ds->FieldByName(QStringLiteral("FK_CONTACORRENTE"))->SetAsInteger(1);
        ds->FieldByName(QStringLiteral("DTPAGAMENTO"))->SetAsDate(kPagamento);
        ds->FieldByName(QStringLiteral("VALORDOCTOPAG"))->SetAsBCD(KxBench::Decimal("100.00"));
        // A refused save carries the document's error text out as the exception message.
        if (!baixa->Save())
            throw EKxError(baixa->ErrorText());
        // Posts the saved document against the loaded title, inside tx.
        titulo->EfetuaBaixa(true);
    }
    tx.Commit();
}

// The ceiling: the same reads and writes by statements prepared once.
class TPlano {
public:
    // m_tx is built on the database here; the statements, declared after it, are bound to it in
    // turn.
    explicit TPlano(TKxConnection& c) : m_c(c), m_tx(c.Database())
    {
        // Every statement is prepared once, when TPlano is built, so preparing stays out of the
        // timed rounds.
        const auto prepara = [&](TFbStatement& s, const char* sql) { s.Prepare(QString::fromUtf8(sql)); };
        // WITH LOCK takes the title's row lock as it reads; columns 14 and 15 (NUMDOCTO,
        // DESCRICAO) are the only ones Um keeps.
        prepara(m_titulo,
                "SELECT FK_SITUACAO, VALORPARCELA, VALORJUROS, VALORMULTA, VALOROUTROSACRES, VALORDESCONTO, "
                "VALORABATIMENTO, VALOROUTRASDEDUC, VALORPAGO, VALORBRUTOPAGO, FK_CLIFOR, FK_TIPODOC, "
                "FK_CONTACORRENTE, DTEMISSAO, NUMDOCTO, DESCRICAO, FK_INDICE, DISTRIBUICAOLUCROS "
                "FROM FINCPAG WHERE PK_CPAG = ? WITH LOCK");
        // This statement, m_linkExiste and m_tipoDoc are run for their round trip only; Um drops
        // their results.
        prepara(m_usuario, "SELECT 1 FROM WFCOOPERADOR WHERE PK_COOPERADOR = ?");
        // Server time, used as the write-off's DTOCORRENCIA.
        prepara(m_agora, "SELECT CAST(CURRENT_TIMESTAMP AS TIMESTAMP) FROM RDB$DATABASE");
        // Every amount except VALORDOCTOPAG is fixed at 0, and situation 10, type 40, account 1
        // and user 1 are literals.
        prepara(m_baixa,
                "INSERT INTO FINCPAGDOCBAIXA (PK_CPAGDOCBAIXA, FK_CONTACORRENTE, FK_TIPODOC, FK_SITUACAO, FK_USUARIOS, "
                "DTOCORRENCIA, DTPAGAMENTO, VALORDOCTOPAG, VALORJUROSPAG, VALORMULTAPAG, VALOROUTROSACRES, "
                "VALORDESCONTO, VALORABATIMENTO, VALOROUTRASDEDUC, VALORADIANTAMENTO) "
                "VALUES (?, 1, 40, 10, 1, ?, ?, ?, 0, 0, 0, 0, 0, 0, 0)");
        prepara(m_ocorrencia,
                "INSERT INTO FINCPAGOCORRENCIA (PK_CPAGOCORRENCIA, FK_CPAG, FK_SITUACAO, FK_USUARIOS, DTOCORRENCIA, "
                "HROCORRENCIA, DESCRICAO) VALUES (?, ?, 10, 1, CURRENT_DATE, ?, 'BAIXA TOTAL REALIZADA')");
        prepara(m_linkExiste, "SELECT 1 FROM FINCPAGDOCBAIXALINK WHERE FK_CPAG = ? AND FK_CPAGDOCBAIXA = ?");
        prepara(m_link,
                "INSERT INTO FINCPAGDOCBAIXALINK (PK_CPAGDOCBAIXALINK, FK_CPAG, FK_CPAGDOCBAIXA) VALUES (?, ?, ?)");
        prepara(m_tipoDoc,
                "SELECT GERAMOVTOCTACORR, DIAPAGOPERADORA, QTDDIASPARACRED FROM FINTIPODOC WHERE PK_TIPODOC = ?");
        // FK_ORIGEMDOC 60, with FK_ORIGEMDOCID set to the write-off key, is the pair that Contagem
        // joins on to reach the movement through the link.
        prepara(m_movimento,
                "INSERT INTO FINMOVCTACORR (PK_MOVCTACORR, FK_EMPRESAS, FK_CONTACORRENTE, FK_ORIGEMDOC, "
                "FK_ORIGEMDOCID, FK_SITUACAO, FK_INDICE, FK_TIPODOC, NUMDOCTO, FK_CLIFOR, DTMOVTO, VALORMOVTO, "
                "TIPOMOVTO, DTOCORRENCIA, FK_USUARIOS, DESCRICAO, DISTRIBUICAOLUCROS) "
                "VALUES (?, 1, 1, 60, ?, 1, 'R$', 40, ?, 200, ?, ?, 'D', CURRENT_DATE, 1, ?, '1')");
        // Ordered by key, so the movement's apportionment rows are written in the title's order.
        prepara(m_rateios,
                "SELECT FK_CENTROCUSTO, FK_APROPFINAN, VALORRATEIO FROM FINCPAGAPROPRATEIO WHERE FK_CPAG = ? "
                "ORDER BY PK_CPAGAPROPRATEIO");
        prepara(m_rateioMov,
                "INSERT INTO FINMOVCTACORRAPROPRATEIO (PK_MOVCTACORRAPROPRATEIO, FK_MOVCTACORR, FK_APROPFINAN, "
                "FK_CENTROCUSTO, VALORRATEIO) VALUES (?, ?, ?, ?, ?)");
        // FK_SITUACAO 10 is what the first query of Contagem counts as paid.
        prepara(m_atualiza,
                "UPDATE FINCPAG SET VALORPAGO = ?, VALORBRUTOPAGO = ?, FK_SITUACAO = 10, DTOCORRENCIA = CURRENT_DATE, "
                "DTLIQUIDACAO = ? WHERE PK_CPAG = ?");
    }

    // One transaction covers the whole range, as in PelaEntidade. Any failure rolls the range back
    // if the transaction is still active, then rethrows.
    void Baixa(int de, int ate)
    {
        m_tx.Start();
        try {
            for (int k = de; k < ate; ++k)
                Um(k);
            m_tx.Commit();
        } catch (...) {
            if (m_tx.IsActive())
                m_tx.Rollback();
            throw;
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
        // The cursor is closed so that the same statement can run again for the next title.
        m_titulo.CloseCursor();
        m_usuario.SetParam(0, 1);
        KxBench::Valor(m_usuario, 0);
        const QVariant agora = KxBench::Valor(m_agora, 0);
        const TKxDecimal valor = KxBench::Decimal("100.00");

        // This key ties the write-off to its link and becomes the movement's FK_ORIGEMDOCID.
        const qint64 baixa = Chave("FINCPAGDOCBAIXA");
        m_baixa.SetParam(0, baixa);
        m_baixa.SetParam(1, agora);
        m_baixa.SetParam(2, kPagamento);
        m_baixa.SetParam(3, QVariant::fromValue(valor));
        m_baixa.Execute();
        m_ocorrencia.SetParam(0, Chave("FINCPAGOCORRENCIA"));
        m_ocorrencia.SetParam(1, k);
        // Time of day as "HH:mm:ss".
        m_ocorrencia.SetParam(2, QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
        m_ocorrencia.Execute();
        m_linkExiste.SetParam(0, k);
        m_linkExiste.SetParam(1, baixa);
        KxBench::Valor(m_linkExiste, 0);
        m_link.SetParam(0, Chave("FINCPAGDOCBAIXALINK"));
        m_link.SetParam(1, k);
        m_link.SetParam(2, baixa);
        m_link.Execute();
        m_tipoDoc.SetParam(0, 40);
        KxBench::Valor(m_tipoDoc, 0);

        // The key that the apportionment rows point back to.
        const qint64 movimento = Chave("FINMOVCTACORR");
        m_movimento.SetParam(0, movimento);
        m_movimento.SetParam(1, baixa);
        m_movimento.SetParam(2, numero);
        m_movimento.SetParam(3, kPagamento);
        m_movimento.SetParam(4, QVariant::fromValue(valor));
        m_movimento.SetParam(5, descricao);
        m_movimento.Execute();
        m_rateios.SetParam(0, k);
        // Each apportionment row of the title is copied. Columns follow the insert's order: r[1]
        // goes to FK_APROPFINAN, r[0] to FK_CENTROCUSTO and r[2] to VALORRATEIO.
        const QVector<QVector<QVariant>> rateios = KxBench::Linhas(m_rateios);
        for (const auto& r : rateios) {
            m_rateioMov.SetParam(0, Chave("FINMOVCTACORRAPROPRATEIO"));
            m_rateioMov.SetParam(1, movimento);
            m_rateioMov.SetParam(2, r[1]);
            m_rateioMov.SetParam(3, r[0]);
            m_rateioMov.SetParam(4, r[2]);
            m_rateioMov.Execute();
        }
        // Full payment: paid and gross paid are both 100.00, with liquidation on the payment date.
        m_atualiza.SetParam(0, QVariant::fromValue(valor));
        m_atualiza.SetParam(1, QVariant::fromValue(valor));
        m_atualiza.SetParam(2, kPagamento);
        m_atualiza.SetParam(3, k);
        m_atualiza.Execute();
    }

    // m_c and m_tx must stay declared before the statements. Members are initialised in
    // declaration order, and each statement reads both as it is built.
    TKxConnection& m_c;
    TFbTransaction m_tx;
    TFbStatement m_titulo{m_c.Database(), m_tx}, m_usuario{m_c.Database(), m_tx}, m_agora{m_c.Database(), m_tx},
        m_baixa{m_c.Database(), m_tx}, m_ocorrencia{m_c.Database(), m_tx}, m_linkExiste{m_c.Database(), m_tx},
        m_link{m_c.Database(), m_tx}, m_tipoDoc{m_c.Database(), m_tx}, m_movimento{m_c.Database(), m_tx},
        m_rateios{m_c.Database(), m_tx}, m_rateioMov{m_c.Database(), m_tx}, m_atualiza{m_c.Database(), m_tx};
};

// Both sides wrote the same rows: per side, the titles paid, write-offs,
// links, occurrences, movements and their apportionment.
QString Contagem(TKxConnection& c, int de, int ate)
{
    // An inclusive range of keys: de = 1 and ate = 1001 give " BETWEEN 1 AND 1000".
    const QString faixa = QStringLiteral(" BETWEEN %1 AND %2").arg(de).arg(ate - 1);
    // Five parts joined by '|': paid titles with their sum, links, occurrences, movements reached
    // through links with their sum, and their apportionment with its sum. The two sides match only
    // as identical strings.
    return Texto(c, QStringLiteral("SELECT COUNT(*) || '/' || SUM(VALORPAGO) FROM FINCPAG WHERE FK_SITUACAO = 10 "
                                   "AND PK_CPAG") + faixa) +
           "|" + Texto(c, QStringLiteral("SELECT COUNT(*) FROM FINCPAGDOCBAIXALINK WHERE FK_CPAG") + faixa) + "|" +
           Texto(c, QStringLiteral("SELECT COUNT(*) FROM FINCPAGOCORRENCIA WHERE FK_CPAG") + faixa) + "|" +
           Texto(c, QStringLiteral("SELECT COUNT(*) || '/' || SUM(M.VALORMOVTO) FROM FINMOVCTACORR M JOIN "
                                   "FINCPAGDOCBAIXALINK L ON L.FK_CPAGDOCBAIXA = M.FK_ORIGEMDOCID AND "
                                   "M.FK_ORIGEMDOC = 60 WHERE L.FK_CPAG") + faixa) +
           "|" +
           Texto(c, QStringLiteral("SELECT COUNT(*) || '/' || SUM(R.VALORRATEIO) FROM FINMOVCTACORRAPROPRATEIO R "
                                   "JOIN FINMOVCTACORR M ON M.PK_MOVCTACORR = R.FK_MOVCTACORR JOIN "
                                   "FINCPAGDOCBAIXALINK L ON L.FK_CPAGDOCBAIXA = M.FK_ORIGEMDOCID AND "
                                   "M.FK_ORIGEMDOC = 60 WHERE L.FK_CPAG") + faixa);
}

} // namespace

int main(int argc, char** argv)
{
    // Returns no value when the two sides' rows differ; otherwise returns whether the ratio kept
    // within 2.
    const auto mede = [](TKxConnection& c, QElapsedTimer& timer) -> std::optional<bool> {
        // Supplier 200 and account 1 are the literals that the plain movement insert writes.
        for (const char* sql : {"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR) VALUES (200, "
                                "'FORNECEDOR', '0', '1')",
                                "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, NUMERO, DESCRICAO) "
                                "VALUES (1, 1, '1234-5', 'CAIXA')"})
            kxsql::Exec(&c, QString::fromLatin1(sql));
        // Entity side 1..N of each round, plain side N+1..2N.
        for (int r = 0; r < kRodadas; ++r)
            KxBench::CriaTitulosCPag(c, 1 + r * 2 * kTitulos, 1 + (r + 1) * 2 * kTitulos, kEmissao);
        std::printf("database and %d titles created in %.1f s\n", 2 * kRodadas * kTitulos, timer.elapsed() / 1000.0);

        // Warm-up of both paths on titles of their own.
        KxBench::CriaTitulosCPag(c, 900001, 900021, kEmissao);
        PelaEntidade(c, 900001, 900011);
        TPlano plano(c);
        plano.Baixa(900011, 900021);

        // Seconds summed over all rounds, per side.
        double entidadeS = 0, planoS = 0;
        for (int r = 0; r < kRodadas; ++r) {
            const int base = 1 + r * 2 * kTitulos;
            timer.restart();
            // Entity first and plain second in each round, on separate restarts of the one timer.
            PelaEntidade(c, base, base + kTitulos);
            entidadeS += timer.nsecsElapsed() / 1e9;
            timer.restart();
            plano.Baixa(base + kTitulos, base + 2 * kTitulos);
            planoS += timer.nsecsElapsed() / 1e9;
            // Compared after every round; a mismatch prints both strings and returns no value.
            const QString a = Contagem(c, base, base + kTitulos);
            const QString b = Contagem(c, base + kTitulos, base + 2 * kTitulos);
            if (a != b) {
                std::fprintf(stderr, "rows do not match: entity %s, plain %s\n", qPrintable(a), qPrintable(b));
                return std::nullopt;
            }
            if (r == 0)
                std::printf("rows per side: %s\n", qPrintable(a));
        }
        const int total = kRodadas * kTitulos;
        // A ratio above 1 means EfetuaBaixa took longer than the plain statements.
        const double razao = entidadeS / planoS;
        std::printf("%d titles of two apportionment rows written off in full, %d per transaction\n", total,
                    kTitulos);
        // Rate and cost per title come from the summed times: 3,000 titles in 6 s give 500
        // titles/s, 2.000 ms each.
        std::printf("EfetuaBaixa: %.0f titles/s (%.3f ms each); plain statements: %.0f titles/s (%.3f ms each)\n",
                    total / entidadeS, 1000.0 * entidadeS / total, total / planoS, 1000.0 * planoS / total);
        const bool ok = razao <= 2.0;
        std::printf("ratio %.2fx, ceiling 2x: %s\n", razao, ok ? "ok" : "MISSED");
        // The rows of both sides were compared in each round.
        KxBenchResultado("contaspagar", 1000.0 * entidadeS / total, 1000.0 * planoS / total, "ms", TKxBenchMeta::Razao(2),
                         true);
        return ok;
    };
    // Hands over the database file name and the measuring lambda; the exit code is whatever
    // KxRunPostingBench returns.
    return KxRunPostingBench(argc, argv, QStringLiteral("contaspagar.fdb"), mede);
}
