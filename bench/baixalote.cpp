// Measures the batch write-off of payable titles on a fresh database on the
// disk (forced writes on): 1,000 open titles of two apportionment rows each,
// written off in full as one batch of form 40 through the batch handle
// (each title's balance read again, write-off row, occurrence, link, the
// title's amounts; then the batch document, its links and one movement of the
// total with each write-off's apportionment), beside a ceiling of the same
// reads and writes by plain prepared statements in one transaction. Rounds
// taken in turns on fresh titles. The batch should stay within 2x.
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

#include "cpagbaixalotehandle.h"
#include "kxsql.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTime>

#include <cstdio>

namespace {

using KxBench::Texto;

const int kTitulos = KxBench::Tamanho(1000, 5);
const int kRodadas = KxBench::Tamanho(3, 1);
const QDate kEmissao(2026, 3, 2);
const QDate kPagamento(2026, 3, 10);

// Through the batch handle, as the batch screen writes them off.
qint64 PeloLote(int de, int ate)
{
    TLoteBaixaCPag lote;
    lote.DtPagamento = kPagamento;
    lote.TipoDoc = 40;
    lote.NumDoctoPag = QStringLiteral(".");
    lote.DtEmissaoDocto = kPagamento;
    lote.ContaCorrente = 1;
    QVector<TTituloLoteCPag> titulos;
    for (int k = de; k < ate; ++k)
        titulos << TTituloLoteCPag{k, KxBench::Decimal("100.00")};
    lote.ValorLote = TKxDecimal::FromDouble(100.0 * titulos.size(), 2);
    TCPagBaixaLoteHandle baixa;
    baixa.Baixa(lote, titulos);
    return baixa.PkDocumento;
}

// The ceiling: the same reads and writes by statements prepared once.
class TPlano {
public:
    explicit TPlano(TKxConnection& c) : m_c(c), m_tx(c.Database())
    {
        const auto prepara = [&](TFbStatement& s, const char* sql) { s.Prepare(QString::fromUtf8(sql)); };
        prepara(m_titulo,
                "SELECT FK_SITUACAO, VALORPARCELA, VALORJUROS, VALORMULTA, VALOROUTROSACRES, VALORDESCONTO, "
                "VALORABATIMENTO, VALOROUTRASDEDUC, VALORPAGO, VALORBRUTOPAGO, FK_CLIFOR, FK_TIPODOC, "
                "FK_CONTACORRENTE, DTEMISSAO, NUMDOCTO, DESCRICAO, FK_INDICE, DISTRIBUICAOLUCROS "
                "FROM FINCPAG WHERE PK_CPAG = ?");
        prepara(m_saldo,
                "SELECT ((ValorParcela + (COALESCE(ValorJuros,0) + COALESCE(ValorMulta,0) + "
                "COALESCE(ValorOutrosAcres,0))) - (COALESCE(ValorDesconto,0) + COALESCE(ValorAbatimento,0) + "
                "COALESCE(ValorOutrasDeduc,0))) - COALESCE(VALORBRUTOPAGO,0) FROM FINCPAG WHERE PK_CPAG = ? WITH LOCK");
        prepara(m_usuario, "SELECT 1 FROM WFCOOPERADOR WHERE PK_COOPERADOR = ?");
        prepara(m_agora, "SELECT CAST(CURRENT_TIMESTAMP AS TIMESTAMP) FROM RDB$DATABASE");
        prepara(m_baixa,
                "INSERT INTO FINCPAGDOCBAIXA (PK_CPAGDOCBAIXA, FK_CONTACORRENTE, FK_TIPODOC, FK_SITUACAO, FK_USUARIOS, "
                "DTOCORRENCIA, DTPAGAMENTO, NUMDOCTOPAG, DTEMISSAODOCTO, VALORDOCTOPAG, VALORJUROSPAG, VALORMULTAPAG, "
                "VALOROUTROSACRES, VALORDESCONTO, VALORABATIMENTO, VALOROUTRASDEDUC, VALORADIANTAMENTO) "
                "VALUES (?, 1, 40, 10, 1, ?, ?, '.', ?, ?, 0, 0, 0, 0, 0, 0, 0)");
        prepara(m_ocorrencia,
                "INSERT INTO FINCPAGOCORRENCIA (PK_CPAGOCORRENCIA, FK_CPAG, FK_SITUACAO, FK_USUARIOS, DTOCORRENCIA, "
                "HROCORRENCIA, DESCRICAO) VALUES (?, ?, 10, 1, CURRENT_DATE, ?, 'BAIXA TOTAL REALIZADA')");
        prepara(m_linkExiste, "SELECT 1 FROM FINCPAGDOCBAIXALINK WHERE FK_CPAG = ? AND FK_CPAGDOCBAIXA = ?");
        prepara(m_link,
                "INSERT INTO FINCPAGDOCBAIXALINK (PK_CPAGDOCBAIXALINK, FK_CPAG, FK_CPAGDOCBAIXA) VALUES (?, ?, ?)");
        prepara(m_tipoDoc,
                "SELECT GERAMOVTOCTACORR, DIAPAGOPERADORA, QTDDIASPARACRED FROM FINTIPODOC WHERE PK_TIPODOC = ?");
        prepara(m_atualiza,
                "UPDATE FINCPAG SET VALORPAGO = ?, VALORBRUTOPAGO = ?, FK_SITUACAO = 10, DTOCORRENCIA = CURRENT_DATE, "
                "DTLIQUIDACAO = ? WHERE PK_CPAG = ?");
        prepara(m_documento,
                "INSERT INTO FINCHEQUE (PK_CHEQUE, NUMCHEQUE, FK_INDICE, VALORCHEQUE, FK_CONTACORRENTE, DTEMISSAO, "
                "SITUACAOCHEQUE, FAVORECIDO, FK_TIPODOC, FK_MOVCTACORR, FK_CLIFOR, DTPREDATADO) "
                "VALUES (?, '.', 'R$', ?, 1, ?, 1, 'LOTE DE DOCUMENTOS', 40, 0, NULL, NULL)");
        prepara(m_chequeLink,
                "INSERT INTO FINCPAGCHEQUELINK (PK_CPAGCHEQUELINK, FK_CPAGCHEQUE, FK_CPAGDOCBAIXA) VALUES (?, ?, ?)");
        prepara(m_tituloDaBaixa, "SELECT FK_CPAG FROM FINCPAGDOCBAIXALINK WHERE FK_CPAGDOCBAIXA = ?");
        prepara(m_movimento,
                "INSERT INTO FINMOVCTACORR (PK_MOVCTACORR, FK_EMPRESAS, FK_CONTACORRENTE, FK_ORIGEMDOC, "
                "FK_ORIGEMDOCID, FK_SITUACAO, FK_INDICE, FK_TIPODOC, NUMDOCTO, NUMDOCTOORIGEM, DTMOVTO, VALORMOVTO, "
                "TIPOMOVTO, DTOCORRENCIA, FK_USUARIOS, DESCRICAO, DISTRIBUICAOLUCROS) "
                "VALUES (?, 1, 1, 110, ?, 1, 'R$', 40, '.', '.', ?, ?, 'D', CURRENT_DATE, 1, 'DOC .', '1')");
        prepara(m_rateios,
                "SELECT CP.VALORPARCELA, R.FK_APROPFINAN, R.FK_CENTROCUSTO, R.VALORRATEIO, DB.VALORDOCTOPAG "
                "FROM FINCPAGDOCBAIXA DB JOIN FINCPAGDOCBAIXALINK LK ON LK.FK_CPAGDOCBAIXA = DB.PK_CPAGDOCBAIXA "
                "JOIN FINCPAG CP ON CP.PK_CPAG = LK.FK_CPAG JOIN FINCPAGAPROPRATEIO R ON R.FK_CPAG = CP.PK_CPAG "
                "WHERE DB.PK_CPAGDOCBAIXA = ? ORDER BY R.PK_CPAGAPROPRATEIO");
        prepara(m_rateioMov,
                "INSERT INTO FINMOVCTACORRAPROPRATEIO (PK_MOVCTACORRAPROPRATEIO, FK_MOVCTACORR, FK_APROPFINAN, "
                "FK_CENTROCUSTO, VALORRATEIO) VALUES (?, ?, ?, ?, ?)");
    }

    // The batch document's key.
    qint64 Baixa(int de, int ate)
    {
        m_tx.Start();
        try {
            QVector<qint64> baixas;
            for (int k = de; k < ate; ++k)
                baixas << Um(k);
            const qint64 documento = Documento(baixas);
            m_tx.Commit();
            return documento;
        } catch (...) {
            if (m_tx.IsActive())
                m_tx.Rollback();
            throw;
        }
    }

private:
    qint64 Chave(const char* tabela) { return m_c.NextID(QString::fromLatin1(tabela), false); }

    qint64 Um(int k)
    {
        m_titulo.SetParam(0, k);
        m_titulo.Execute();
        if (!m_titulo.Fetch())
            throw EKxError(QStringLiteral("title %1 missing").arg(k));
        m_titulo.CloseCursor();
        m_saldo.SetParam(0, k);
        KxBench::Valor(m_saldo, 0);
        m_usuario.SetParam(0, 1);
        KxBench::Valor(m_usuario, 0);
        const QVariant agora = KxBench::Valor(m_agora, 0);
        const TKxDecimal valor = KxBench::Decimal("100.00");
        const qint64 baixa = Chave("FINCPAGDOCBAIXA");
        m_baixa.SetParam(0, baixa);
        m_baixa.SetParam(1, agora);
        m_baixa.SetParam(2, kPagamento);
        m_baixa.SetParam(3, kPagamento);
        m_baixa.SetParam(4, QVariant::fromValue(valor));
        m_baixa.Execute();
        m_ocorrencia.SetParam(0, Chave("FINCPAGOCORRENCIA"));
        m_ocorrencia.SetParam(1, k);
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
        m_atualiza.SetParam(0, QVariant::fromValue(valor));
        m_atualiza.SetParam(1, QVariant::fromValue(valor));
        m_atualiza.SetParam(2, kPagamento);
        m_atualiza.SetParam(3, k);
        m_atualiza.Execute();
        return baixa;
    }

    qint64 Documento(const QVector<qint64>& baixas)
    {
        const TKxDecimal total = TKxDecimal::FromDouble(100.0 * baixas.size(), 2);
        const qint64 documento = Chave("FINCHEQUE");
        m_documento.SetParam(0, documento);
        m_documento.SetParam(1, QVariant::fromValue(total));
        m_documento.SetParam(2, kPagamento);
        m_documento.Execute();
        for (qint64 baixa : baixas) {
            m_chequeLink.SetParam(0, Chave("FINCPAGCHEQUELINK"));
            m_chequeLink.SetParam(1, documento);
            m_chequeLink.SetParam(2, baixa);
            m_chequeLink.Execute();
            m_tituloDaBaixa.SetParam(0, baixa);
            KxBench::Valor(m_tituloDaBaixa, 0);
        }
        m_tipoDoc.SetParam(0, 40);
        KxBench::Valor(m_tipoDoc, 0);
        const qint64 movimento = Chave("FINMOVCTACORR");
        m_movimento.SetParam(0, movimento);
        m_movimento.SetParam(1, documento);
        m_movimento.SetParam(2, kPagamento);
        m_movimento.SetParam(3, QVariant::fromValue(total));
        m_movimento.Execute();
        for (qint64 baixa : baixas) {
            m_rateios.SetParam(0, baixa);
            const QVector<QVector<QVariant>> rateios = KxBench::Linhas(m_rateios);
            for (const auto& r : rateios) {
                m_rateioMov.SetParam(0, Chave("FINMOVCTACORRAPROPRATEIO"));
                m_rateioMov.SetParam(1, movimento);
                m_rateioMov.SetParam(2, r[1]);
                m_rateioMov.SetParam(3, r[2]);
                m_rateioMov.SetParam(4, r[3]);
                m_rateioMov.Execute();
            }
        }
        return documento;
    }

    TKxConnection& m_c;
    TFbTransaction m_tx;
    TFbStatement m_titulo{m_c.Database(), m_tx}, m_saldo{m_c.Database(), m_tx}, m_usuario{m_c.Database(), m_tx},
        m_agora{m_c.Database(), m_tx}, m_baixa{m_c.Database(), m_tx}, m_ocorrencia{m_c.Database(), m_tx},
        m_linkExiste{m_c.Database(), m_tx}, m_link{m_c.Database(), m_tx}, m_tipoDoc{m_c.Database(), m_tx},
        m_atualiza{m_c.Database(), m_tx}, m_documento{m_c.Database(), m_tx}, m_chequeLink{m_c.Database(), m_tx},
        m_tituloDaBaixa{m_c.Database(), m_tx}, m_movimento{m_c.Database(), m_tx}, m_rateios{m_c.Database(), m_tx},
        m_rateioMov{m_c.Database(), m_tx};
};

// Both sides wrote the same rows: the titles paid, write-offs' links and
// occurrences, the batch document's links, its movement and apportionment.
// Keys are integers made here, never outside text.
QString Contagem(TKxConnection& c, int de, int ate, qint64 documento)
{
    const QString faixa = QStringLiteral(" BETWEEN %1 AND %2").arg(de).arg(ate - 1);
    const QString doc = QString::number(documento);
    return Texto(c, QStringLiteral("SELECT COUNT(*) || '/' || SUM(VALORPAGO) FROM FINCPAG WHERE FK_SITUACAO = 10 "
                                   "AND PK_CPAG") + faixa) +
           "|" + Texto(c, QStringLiteral("SELECT COUNT(*) FROM FINCPAGDOCBAIXALINK WHERE FK_CPAG") + faixa) + "|" +
           Texto(c, QStringLiteral("SELECT COUNT(*) FROM FINCPAGOCORRENCIA WHERE FK_CPAG") + faixa) + "|" +
           Texto(c, QStringLiteral("SELECT COUNT(*) FROM FINCPAGCHEQUELINK WHERE FK_CPAGCHEQUE = ") + doc) + "|" +
           Texto(c, QStringLiteral("SELECT COUNT(*) || '/' || SUM(VALORMOVTO) FROM FINMOVCTACORR WHERE "
                                   "FK_ORIGEMDOC = 110 AND FK_ORIGEMDOCID = ") + doc) +
           "|" +
           Texto(c, QStringLiteral("SELECT COUNT(*) || '/' || SUM(R.VALORRATEIO) FROM FINMOVCTACORRAPROPRATEIO R "
                                   "JOIN FINMOVCTACORR M ON M.PK_MOVCTACORR = R.FK_MOVCTACORR WHERE "
                                   "M.FK_ORIGEMDOC = 110 AND M.FK_ORIGEMDOCID = ") + doc);
}

} // namespace

int main(int argc, char** argv)
{
    const auto mede = [](TKxConnection& c, QElapsedTimer& timer) -> std::optional<bool> {
        for (const char* sql : {"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR) VALUES (200, "
                                "'FORNECEDOR', '0', '1')",
                                "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, NUMERO, DESCRICAO) "
                                "VALUES (1, 1, '1234-5', 'CAIXA')",
                                "UPDATE OR INSERT INTO FINTIPODOC (PK_TIPODOC, TIPO, DESCRICAO, FORMAPAGTO, "
                                "GERAMOVTOCTACORR) VALUES (40, 'A', 'DINHEIRO', '1', '1') MATCHING (PK_TIPODOC)"})
            kxsql::Exec(&c, QString::fromLatin1(sql));
        // Batch side 1..N of each round, plain side N+1..2N.
        for (int r = 0; r < kRodadas; ++r)
            KxBench::CriaTitulosCPag(c, 1 + r * 2 * kTitulos, 1 + (r + 1) * 2 * kTitulos, kEmissao);
        std::printf("database and %d titles created in %.1f s\n", 2 * kRodadas * kTitulos, timer.elapsed() / 1000.0);

        // Warm-up of both paths on titles of their own.
        KxBench::CriaTitulosCPag(c, 900001, 900021, kEmissao);
        PeloLote(900001, 900011);
        TPlano plano(c);
        plano.Baixa(900011, 900021);

        double loteS = 0, planoS = 0;
        for (int r = 0; r < kRodadas; ++r) {
            const int base = 1 + r * 2 * kTitulos;
            timer.restart();
            const qint64 docLote = PeloLote(base, base + kTitulos);
            loteS += timer.nsecsElapsed() / 1e9;
            timer.restart();
            const qint64 docPlano = plano.Baixa(base + kTitulos, base + 2 * kTitulos);
            planoS += timer.nsecsElapsed() / 1e9;
            const QString a = Contagem(c, base, base + kTitulos, docLote);
            const QString b = Contagem(c, base + kTitulos, base + 2 * kTitulos, docPlano);
            if (a != b) {
                std::fprintf(stderr, "rows do not match: batch %s, plain %s\n", qPrintable(a), qPrintable(b));
                return std::nullopt;
            }
            if (r == 0)
                std::printf("rows per side: %s\n", qPrintable(a));
        }
        const int total = kRodadas * kTitulos;
        const double razao = loteS / planoS;
        std::printf("%d titles of two apportionment rows written off in batches of %d, form 40\n", total, kTitulos);
        std::printf("batch handle: %.0f titles/s (%.3f ms each); plain statements: %.0f titles/s (%.3f ms each)\n",
                    total / loteS, 1000.0 * loteS / total, total / planoS, 1000.0 * planoS / total);
        const bool ok = razao <= 2.0;
        std::printf("ratio %.2fx, ceiling 2x: %s\n", razao, ok ? "ok" : "MISSED");
        // The rows of both sides were compared in each round.
        KxBenchResultado("baixalote", 1000.0 * loteS / total, 1000.0 * planoS / total, "ms", TKxBenchMeta::Razao(2), true);
        return ok;
    };
    return KxRunPostingBench(argc, argv, QStringLiteral("baixalote.fdb"), mede);
}
