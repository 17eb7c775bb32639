// Measures the generation of a batch fixed-revenue template on a fresh
// database on the disk (forced writes on): one template of 12 monthly
// instalments of 1,000.00, apportioned 700/300, over 500 clients makes 6,000
// titles with two apportionment rows each, in one transaction (template row
// locked, its apportionment checked, each client's range looked up for
// duplicates, the titles and their apportionment written). Beside it a
// ceiling writes the same rows by plain prepared statements in one
// transaction. Rounds taken in turns on templates of their own. The
// generation should stay within 3x.
#include "benchcomum.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxvalues.h"
#include "runtimesession.h"
#include "erpinfo.h"

#include "fincrecauto.h"
#include "kxsql.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>

#include <cstdio>

namespace {

const int kClientes = KxBench::Tamanho(500, 3);
constexpr int kParcelas = 12;
const int kRodadas = KxBench::Tamanho(3, 1);
// Client keys run from 1001 upward. The first one is also the template's own FK_CLIFOR.
constexpr qint64 kPrimeiroCliente = 1001;
// This is the first due date; instalment p falls p - 1 months later. It matches the template's
// MESANOINICIAL and DIAVENCTO 10.
const QDate kInicio(2027, 3, 10);

QVector<qint64> Clientes()
{
    // The generation and the plain side both walk this same ordered list, so they write titles for
    // the same clients.
    QVector<qint64> clientes;
    for (int i = 0; i < kClientes; ++i)
        clientes << kPrimeiroCliente + i;
    return clientes;
}

// A batch template of 12 monthly instalments from 03/2027, due on the 10th.
void NovoModelo(TKxConnection& c, qint64 modelo)
{
    // Most template fields are fixed values. FK_CONTACORRENTE 1 refers to the account main creates
    // first, and VALORPARCELA is 1000.
    kxsql::Exec(&c,
                QStringLiteral("INSERT INTO FINCRECAUTO (PK_CRECAUTO, FK_EMPRESAS, FK_CLIFOR, FK_ORIGEMDOC, FK_SITUACAO, "
                               "TIPOMOVTO, LOTE, DESCRICAO, NUMDOCTO, DIAVENCTO, QTDEPARCELAS, MESANOINICIAL, "
                               "PERIODICIDADE, FK_INDICE, FK_TIPODOC, FK_CONTACORRENTE, VALORPARCELA) VALUES "
                               "(:K, 1, :CLI, 1000, 1, 'R', '1', 'ALUGUEL SALA', 'ALUGUEL', 10, :QTDE, '03/2027', "
                               "'M', 'R$', 100, 1, 1000)"),
                {{QStringLiteral("K"), modelo},
                 {QStringLiteral("CLI"), kPrimeiroCliente},
                 {QStringLiteral("QTDE"), kParcelas}});
    // The two apportionment rows, 700 to item 5 and 300 to item 6, add up to the 1000 instalment.
    // Their keys come from the generator.
    for (const auto& [aprop, valor] : {std::pair{5, 700}, std::pair{6, 300}})
        kxsql::Exec(&c,
                    QStringLiteral("INSERT INTO FINCRECAUTOAPROPRATEIO (PK_CRECAUTOAPROPRATEIO, FK_CRECAUTO, "
                                   "FK_APROPFINAN, FK_CENTROCUSTO, VALORRATEIO) VALUES "
                                   "(GEN_ID(FINCRECAUTOAPROPRATEIO, 1), :K, :A, 7, :V)"),
                    {{QStringLiteral("K"), modelo}, {QStringLiteral("A"), aprop}, {QStringLiteral("V"), valor}});
}

// Through the generation the screens call.
int PelaGeracao(qint64 modelo)
{
    // Batch mode over the bench's client list, with emission date equal to due date. The plain
    // side writes the same three dates. The call returns the number of titles made.
    TfinCRecAuto::TOpcoesGeracao opcoes;
    opcoes.EmissaoIgualVencimento = true;
    opcoes.Clientes = Clientes();
    opcoes.Lote = true;
    return TfinCRecAuto::GeraReceitas(modelo, opcoes);
}

// The ceiling: the same reads and writes by statements prepared once.
class TPlano {
public:
    explicit TPlano(TKxConnection& c) : m_c(c), m_tx(c.Database())
    {
        // Every statement is prepared once, here, and reused by each Gera call.
        const auto prepara = [&](TFbStatement& s, const char* sql) { s.Prepare(QString::fromUtf8(sql)); };
        prepara(m_modelo,
                "SELECT PK_CRECAUTO, NUMDOCTO, DESCRICAO, DIAVENCTO, QTDEPARCELAS, MESANOINICIAL, PERIODICIDADE, "
                "FK_CLIFOR, FK_INDICE, FK_TIPOCOBRANCA, FK_CONTACORRENTE, DIASPROTESTO, VALORPARCELA, "
                "VALORDESCANTECIP FROM FINCRECAUTO WHERE PK_CRECAUTO = ? WITH LOCK");
        prepara(m_rateio,
                "SELECT FK_APROPFINAN, FK_CENTROCUSTO, VALORRATEIO FROM FINCRECAUTOAPROPRATEIO WHERE FK_CRECAUTO = ? "
                "ORDER BY PK_CRECAUTOAPROPRATEIO");
        // This query finds any title of origin 40 for the client whose document number lies
        // between the first and last instalment's numbers, unless its FK_SITUACAO is 3.
        prepara(m_existe,
                "SELECT FIRST 1 CREC.PK_CREC FROM FINCREC CREC, FINCRECAUTO CRECAUTO "
                "WHERE CREC.FK_ORIGEMDOCID = CRECAUTO.PK_CRECAUTO AND CREC.FK_EMPRESAS = 1 "
                "AND CREC.FK_ORIGEMDOC = 40 AND CREC.NUMDOCTO BETWEEN ? AND ? AND CREC.FK_CLIFOR = ? "
                "AND CREC.FK_SITUACAO <> 3");
        // Origin 40, document type 100, situation 1 and company 1 are literals. The remaining 16
        // placeholders map to parameter indices 0 to 15 in Titulos.
        prepara(m_titulo,
                "INSERT INTO FINCREC (PK_CREC, FK_ORIGEMDOC, FK_ORIGEMDOCID, NUMDOCTO, FK_EMPRESAS, FK_CLIFOR, "
                "FK_TIPODOC, FK_SITUACAO, DTEMISSAO, DTVENCIMENTO, DTPREVISAOREC, FK_INDICE, FK_TIPOCOBRANCA, "
                "FK_CONTACORRENTE, DIASPROTESTO, DESCRICAO, VALORPARCELA, VALORDESCONTO, MESREF, ANOREF, "
                "DISTRIBUICAOLUCROS) VALUES (?, 40, ?, ?, 1, ?, 100, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '1')");
        prepara(m_rateioTitulo,
                "INSERT INTO FINCRECAPROPRATEIO (PK_CRECAPROPRATEIO, FK_CREC, FK_APROPFINAN, FK_CENTROCUSTO, "
                "VALORRATEIO) VALUES (?, ?, ?, ?, ?)");
    }

    int Gera(qint64 modelo)
    {
        // Each call runs in its own transaction. On any exception the transaction is rolled back
        // if still active and the exception rethrown, so a failed round leaves no titles.
        m_tx.Start();
        try {
            const int gerados = Titulos(modelo);
            m_tx.Commit();
            return gerados;
        } catch (...) {
            if (m_tx.IsActive())
                m_tx.Rollback();
            throw;
        }
    }

private:
    int Titulos(qint64 modelo)
    {
        m_modelo.SetParam(0, modelo);
        m_modelo.Execute();
        // A missing template stops the round with EKxError before anything is written.
        if (!m_modelo.Fetch())
            throw EKxError(QStringLiteral("template %1 missing").arg(modelo));
        QVector<QVariant> m;
        m_modelo.TakeRow(m);
        // The cursors are closed before the loop so the same transaction can run the other
        // statements.
        m_modelo.CloseCursor();
        m_rateio.SetParam(0, modelo);
        m_rateio.Execute();
        QVector<QVector<QVariant>> rateio;
        // The template's apportionment rows are read into memory once, in key order, and copied
        // onto every title.
        while (m_rateio.Fetch()) {
            QVector<QVariant> linha;
            m_rateio.TakeRow(linha);
            rateio.append(linha);
        }
        m_rateio.CloseCursor();

        // One width serves every document number of this template, so the BETWEEN bounds and the
        // numbers written are built alike.
        const int largura = TfinCRecAuto::LarguraParcela(kParcelas);
        int gerados = 0;
        for (const qint64 cliente : Clientes()) {
            // The range runs from instalment 1 to instalment kParcelas of this client. Any hit
            // throws, and Gera rolls the whole round back, so running twice on one template fails.
            m_existe.SetParam(0, TfinCRecAuto::NumeroDocumento(true, QString(), modelo, 1, largura, cliente));
            m_existe.SetParam(1, TfinCRecAuto::NumeroDocumento(true, QString(), modelo, kParcelas, largura, cliente));
            m_existe.SetParam(2, cliente);
            m_existe.Execute();
            const bool existe = m_existe.Fetch();
            m_existe.CloseCursor();
            if (existe)
                throw EKxError(QStringLiteral("titles of client %1 already there").arg(cliente));
            for (int parcela = 1; parcela <= kParcelas; ++parcela) {
                const QDate vencimento = kInicio.addMonths(parcela - 1);
                // Each title takes a new key from FINCREC, and the key is kept so its
                // apportionment rows can point to it.
                const qint64 chave = m_c.NextID(QStringLiteral("FINCREC"), false);
                m_titulo.SetParam(0, chave);
                m_titulo.SetParam(1, modelo);
                m_titulo.SetParam(2, TfinCRecAuto::NumeroDocumento(true, QString(), modelo, parcela, largura, cliente));
                m_titulo.SetParam(3, cliente);
                // Emission, due and forecast dates are all the due date, as EmissaoIgualVencimento
                // asks of the generation.
                m_titulo.SetParam(4, vencimento);
                m_titulo.SetParam(5, vencimento);
                m_titulo.SetParam(6, vencimento);
                // The m indices follow the template SELECT's column order: 8 FK_INDICE, 9
                // FK_TIPOCOBRANCA, 10 FK_CONTACORRENTE, 11 DIASPROTESTO, 2 DESCRICAO, 12
                // VALORPARCELA, 13 VALORDESCANTECIP.
                m_titulo.SetParam(7, m[8]);
                m_titulo.SetParam(8, m[9]);
                m_titulo.SetParam(9, m[10]);
                m_titulo.SetParam(10, m[11]);
                m_titulo.SetParam(11, m[2]);
                m_titulo.SetParam(12, m[12]);
                m_titulo.SetParam(13, m[13]);
                // The month is written as two digits, so March becomes "03".
                m_titulo.SetParam(14, vencimento.toString(QStringLiteral("MM")));
                m_titulo.SetParam(15, vencimento.toString(QStringLiteral("yyyy")));
                m_titulo.Execute();
                // One apportionment row is written per template row, two per title with the
                // bench's templates.
                for (const auto& r : rateio) {
                    m_rateioTitulo.SetParam(0, m_c.NextID(QStringLiteral("FINCRECAPROPRATEIO"), false));
                    m_rateioTitulo.SetParam(1, chave);
                    m_rateioTitulo.SetParam(2, r[0]);
                    m_rateioTitulo.SetParam(3, r[1]);
                    m_rateioTitulo.SetParam(4, r[2]);
                    m_rateioTitulo.Execute();
                }
                // Only titles are counted: 500 clients x 12 gives 6,000 per round.
                ++gerados;
            }
        }
        return gerados;
    }

    TKxConnection& m_c;
    TFbTransaction m_tx;
    TFbStatement m_modelo{m_c.Database(), m_tx}, m_rateio{m_c.Database(), m_tx}, m_existe{m_c.Database(), m_tx},
        m_titulo{m_c.Database(), m_tx}, m_rateioTitulo{m_c.Database(), m_tx};
};

QString Texto(TKxConnection& c, const QString& sql, qint64 modelo)
{
    const auto linhas = kxsql::Select(&c, sql, {{QStringLiteral("K"), modelo}});
    // Returns the first column of the first row, or an empty string when there is no row or the
    // value is NULL.
    return linhas.isEmpty() || linhas[0][0].isNull() ? QString() : linhas[0][0].toString();
}

// Both sides wrote the same rows: the titles of the template, their clients,
// due dates and values, and their apportionment.
QString Contagem(TKxConnection& c, qint64 modelo)
{
    // The two queries build a fingerprint compared between the sides. A full round gives
    // "6000/500/12/6000000/..." for the titles, then 12,000 apportionment rows summing to
    // 6,000,000 with FK_APROPFINAN summing to 6000 x 11 = 66,000. MAX(MESREF) and MAX(ANOREF) are
    // joined with no separator.
    return Texto(c, QStringLiteral("SELECT COUNT(*) || '/' || COUNT(DISTINCT FK_CLIFOR) || '/' || "
                                   "COUNT(DISTINCT DTVENCIMENTO) || '/' || SUM(VALORPARCELA) || '/' || "
                                   "MIN(DTVENCIMENTO) || '/' || MAX(DTPREVISAOREC) || '/' || MAX(MESREF) || "
                                   "MAX(ANOREF) FROM FINCREC WHERE FK_ORIGEMDOC = 40 AND FK_SITUACAO = 1 "
                                   "AND FK_ORIGEMDOCID = :K"),
                 modelo) +
           "|" +
           Texto(c, QStringLiteral("SELECT COUNT(*) || '/' || SUM(R.VALORRATEIO) || '/' || SUM(R.FK_APROPFINAN) "
                                   "FROM FINCRECAPROPRATEIO R JOIN FINCREC T ON T.PK_CREC = R.FK_CREC "
                                   "WHERE T.FK_ORIGEMDOC = 40 AND T.FK_ORIGEMDOCID = :K"),
                 modelo);
}

} // namespace

int main(int argc, char** argv)
{
    TKxDiskBench bench(argc, argv);
    // Without a ready folder the bench exits with 1 before creating anything.
    if (!bench.FolderReady())
        return 1;
    TKxScriptedMessageSink& sink = bench.Sink();
    try {
        QElapsedTimer timer;
        timer.start();
        TKxBenchDatabase banco(bench.Folder(), QStringLiteral("receitasfixas.fdb"));
        TKxConnection& c = banco.Connection();
        // This runs after the database is opened and before either side takes keys with NextID.
        TKxConnection::LoadDatabaseIds();
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetERPInfo()->IdCooperador = 1;
        // This creates account 1, which the templates reference, and points the financial
        // preference at it.
        for (const char* sql : {"INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, NUMERO, DESCRICAO) "
                                "VALUES (1, 1, '1234-5', 'CAIXA')",
                                "UPDATE FINPREFERENCIA SET FK_CONTACORRENTE_CREC = 1 WHERE PK_PREFERENCIA = 1"})
            kxsql::Exec(&c, QString::fromLatin1(sql));
        {
            // The clients are inserted in one transaction with keys matching Clientes(), 1001
            // upward.
            TKxTransacao tx(&c);
            TFbStatement cliente(c.Database(), *c.ActiveTransaction());
            cliente.Prepare(QStringLiteral(
                "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR) VALUES (?, ?, '1', '0')"));
            for (int i = 0; i < kClientes; ++i) {
                cliente.SetParam(0, kPrimeiroCliente + i);
                cliente.SetParam(1, QStringLiteral("CLIENTE %1").arg(i + 1));
                cliente.Execute();
            }
            tx.Commit();
        }
        // Generation side 100+r, plain side 200+r, warm-up 1 and 2.
        for (int r = 0; r < kRodadas; ++r) {
            NovoModelo(c, 100 + r);
            NovoModelo(c, 200 + r);
        }
        NovoModelo(c, 1);
        NovoModelo(c, 2);
        std::printf("database, %d clients and %d templates created in %.1f s\n", kClientes, 2 * kRodadas + 2,
                    timer.elapsed() / 1000.0);

        // Each side runs once untimed on its own template, and their fingerprints must agree
        // before any timing. The plan is built after the first generation and then reused in every
        // round.
        PelaGeracao(1);
        TPlano plano(c);
        plano.Gera(2);
        const QString aquecimento = Contagem(c, 1);
        if (aquecimento != Contagem(c, 2)) {
            std::fprintf(stderr, "rows do not match: generation %s, plain %s\n", qPrintable(aquecimento),
                         qPrintable(Contagem(c, 2)));
            return 1;
        }

        double geracaoS = 0, planoS = 0;
        // Within each round the generation runs first, then the plain side. Only those two calls
        // are timed; the fingerprint queries run outside the timers.
        for (int r = 0; r < kRodadas; ++r) {
            timer.restart();
            const int a = PelaGeracao(100 + r);
            geracaoS += timer.nsecsElapsed() / 1e9;
            timer.restart();
            const int b = plano.Gera(200 + r);
            planoS += timer.nsecsElapsed() / 1e9;
            const QString linhasA = Contagem(c, 100 + r);
            const QString linhasB = Contagem(c, 200 + r);
            // A round fails if either the title count or the fingerprint differs.
            if (a != b || linhasA != linhasB) {
                std::fprintf(stderr, "rows do not match: generation %d %s, plain %d %s\n", a, qPrintable(linhasA), b,
                             qPrintable(linhasB));
                return 1;
            }
            if (r == 0)
                std::printf("rows per side: %s\n", qPrintable(linhasA));
        }
        // Three rounds of 500 clients x 12 instalments give 18,000 titles per side.
        const int total = kRodadas * kClientes * kParcelas;
        // The ratio uses the summed times of all rounds, not per-round ratios.
        const double razao = geracaoS / planoS;
        std::printf("%d titles of two apportionment rows, %d rounds of one batch template (%d clients x %d)\n", total,
                    kRodadas, kClientes, kParcelas);
        std::printf("generation: %.0f titles/s (%.3f ms each); plain statements: %.0f titles/s (%.3f ms each)\n",
                    total / geracaoS, 1000.0 * geracaoS / total, total / planoS, 1000.0 * planoS / total);
        const bool ok = razao <= 3.0;
        std::printf("ratio %.2fx, ceiling 3x: %s\n", razao, ok ? "ok" : "MISSED");
        // The rows of both sides were compared in each round.
        KxBenchResultado("receitasfixas", 1000.0 * geracaoS / total, 1000.0 * planoS / total, "ms",
                         TKxBenchMeta::Razao(3), true);
        if (sink.Count() > 0)
            std::printf("messages: %s\n", qPrintable(sink.Texts().join(QLatin1Char('|'))));
        // The default connection is cleared before banco goes out of scope at the end of the try
        // block.
        TKxConnection::SetDefault(nullptr);
        return ok ? 0 : 2;
    } catch (const EKxError& e) {
        // EKxError is caught first and reported through Message().
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
