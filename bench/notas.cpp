// Measures outgoing notes on a fresh database on the disk (forced writes on):
// notes of 10 items built, computed and saved one transaction each, beside a
// plain loop of prepared inserts writing the same rows (header, items and
// their tax rows) one transaction per note. The note should stay within 5x of
// the plain loop. The totals run of one note of 1,000 items, without saving,
// is shown beside them. The tax engine is a fixed one that writes given rates.
#include "benchcomum.h"
#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxvalues.h"

#include "calculoimpostositem.h"
#include "empresa.h"
#include "gravadocumento.h"
#include "itemnotasaida.h"
#include "itempedidonota.h"
#include "notasaida.h"
#include "pedidonotaimposto.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "kxsql.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

namespace {

// Notes timed on each side. The warm-up adds kAquecimento more to each side, and the row check in
// main counts those too.
const int kNotas = KxBench::Tamanho(100, 3);
const int kAquecimento = KxBench::Tamanho(3, 1);
// Items per note. This also sets the plain loop's key stride (kItens + 1 keys per note) and the
// items per note that main expects.
constexpr int kItens = 10;
// Items of the one large note built after the timed runs. It is never saved, so it adds no rows to
// the counts.
const int kItensGrande = KxBench::Tamanho(1000, 20);
// Keys of the plain loop, far above what the generators hand out in this run.
constexpr int kChaveBase = 10000000;

// Builds a decimal from a Latin-1 literal; it is used only for the fixed quantity below.
TKxDecimal Dec(const char* texto)
{
    TKxDecimal valor;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &valor);
    return valor;
}

// Unit price of item n: a spread of values, so totals are not trivial sums.
TKxDecimal Unitario(int n)
{
    // The integer, at scale 2, cycles through 37 values: n = 0 gives 10.00, n = 1 gives 11.25, n =
    // 36 gives 55.00 and n = 37 wraps back to 10.00. Both sides call this with the same n, so the
    // note and the plain loop carry the same prices.
    return TKxDecimal(1000 + qint64(n % 37) * 125, 2);
}

// Quantity 3 for every item. It is parsed once, on the first call, and shared by MontaNota and by
// TInsercaoDireta's totals and rows.
const TKxDecimal& Quantidade()
{
    static const TKxDecimal quantidade = Dec("3");
    return quantidade;
}

// A fixed engine: 18% ICMS over the gross total, written to the item and its
// tax row; it reads nothing from the database.
class TCalculoFixo final : public TCalculoImpostosItem {
public:
    explicit TCalculoFixo(TItemPedidoNota* item) : m_item(item) {}
    // The gross total is read before any edit, so the base is what the item held on entry. Edit is
    // called only when a record is not already in edit state, so the engine works whatever state
    // the caller left the item and its tax row in. Each of the two records is posted after its
    // fields are set.
    void Calcula() override
    {
        const TKxDecimal base = m_item->GetFieldAsDecimal(TItemPedidoNota::totalBruto);
        if (!m_item->IsEditing())
            m_item->Edit();
        m_item->SetFieldDecimal(TItemPedidoNota::aliqICMS, Aliquota());
        m_item->Post();
        TPedidoNotaImposto* imposto = m_item->GetImposto();
        if (!imposto->IsEditing())
            imposto->Edit();
        imposto->SetFieldDecimal(TPedidoNotaImposto::baseICMS, base);
        imposto->SetFieldDecimal(TPedidoNotaImposto::vlrICMS, ValorIcms(base));
        imposto->Post();
    }

    static TKxDecimal Aliquota() { return TKxDecimal(18, 0); }
    // Worked: a gross total of 30.00 times 18 gives 540.00, and dividing by 100 to two places
    // gives 5.40. The plain loop calls this same function, so its ICMS values follow the engine's.
    static TKxDecimal ValorIcms(const TKxDecimal& base) { return (base * Aliquota()).Dividido(TKxDecimal(100, 0), 2); }

private:
    // The item this engine writes to. The engine does not own it; the factory installed in main
    // hands it in.
    TItemPedidoNota* m_item;
};

// The registers a note points to: client, operation, payment condition,
// fiscal formula, series and one product.
void Cadastros(TKxConnection& connection)
{
    // These keys are the ones the rest of the file hard-codes: client 100, operation 1, payment
    // condition 1, series '1', product 'P001' and macro 'VENDAPJ', which the plain loop writes on
    // each item. Changing one here means changing it in MontaNota and TInsercaoDireta as well.
    const QStringList linhas = {
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA) VALUES (100, 'CLIENTE', '1', 'J')",
        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENDDEFAULT, ENDERECO, FK_UF) "
        "VALUES (1001, 100, 1, '1', '1', 'RUA COMERCIAL', 'RJ')",
        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENTREGA, ENDDEFAULT, ENDERECO, FK_UF) "
        "VALUES (1002, 100, 1, '1', '1', 'RUA DA ENTREGA', 'RJ')",
        "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, GERAFINANCEIRO) VALUES (1, 'VENDA', '0')",
        "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (1, 'A VISTA')",
        "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, ESPECIE) VALUES ('1', 'UM', '1', 'NF')",
        "UPDATE FATPREFERENCIA SET FK_SERIENOTASAIDA = '1', FK_SERIENOTA = '1', CALCULOONLINEPEDIDONOTA = '0'",
        "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO) VALUES (3, 'SAIDA')",
        "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, SAIDA, MACROATIVA, TOTALIZADOR, GERAFINANCEIRO, FK_OPERFISICA, "
        "FK_SITTRIBUTARIA, FK_SITTRIBPIS, FK_SITTRIBCOFINS, CALCULAIMPOSTO) "
        "VALUES ('VENDAPJ', 'VENDA PJ', '1', '1', '1', '0', 3, '100', '01', '01', '1')",
        "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, SAIDA, MACROATIVA) VALUES ('VENDAPF', 'VENDA PF', '1', '1')",
        "INSERT INTO FATAUTOMACAOMACRO (PK_AUTOMACAOMACRO, DESCRICAO) VALUES (10, 'REVENDA')",
        "INSERT INTO FATAUTOMACAOMACROADJ (PK_AUTOMACAOMACROADJ, FK_AUTOMACAOMACRO, FK_OPERNOTA, FK_UF, "
        "FK_UFDESTINO, FK_MACROPF, FK_MACROPJ) VALUES (1, 10, 1, 'SP', 'RJ', 'VENDAPF', 'VENDAPJ')",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, FK_AUTOMACAOMACRO, "
        "FK_UNIDADEVENDA, PESOLIQUIDO, PESOBRUTO, PRODATIVO, CST1DIGITO) "
        "VALUES ('P001', 'PRODUTO UM', 'P UM', 'P', 10, 'UN', 1.5, 2, '1', '0')",
    };
    // Each statement runs through ExecuteImmediate in list order, so the preferences UPDATE runs
    // after the series it points to has been inserted.
    for (const QString& sql : linhas)
        connection.Database().ExecuteImmediate(sql);
}

// A new outgoing note of `itens` items, its totals computed.
void MontaNota(TNotaSaida& nota, int itens)
{
    nota.LoadByPk(-1);
    nota.Append();
    // Only operation, client and payment condition are set on the header; they point to rows that
    // Cadastros inserted.
    nota.SetFieldAsInteger(TNotaSaida::fk_operNota, 1);
    nota.SetFieldAsInteger(TNotaSaida::fk_clifor, 100);
    nota.SetFieldAsInteger(TNotaSaida::fk_condPagto, 1);
    // Product, quantity and price as typed; the fiscal automation fills the rest.
    TItemNotaSaida* item = nota.GetItems();
    // Each item is appended and posted on its own. n runs from 0, so prices match those the plain
    // loop writes for the same positions.
    for (int n = 0; n < itens; ++n) {
        item->Append();
        item->SetFieldAsString(TItemPedidoNota::fk_produto, QStringLiteral("P001"));
        item->SetFieldDecimal(TItemPedidoNota::quantidade, Quantidade());
        item->SetFieldDecimal(TItemPedidoNota::vlrUnitario, Unitario(n));
        item->Post();
    }
    // Totals are computed once, after every item is posted. The large note in main times exactly
    // this build and this call.
    nota.CalculaTotais();
}

// The same rows as a saved note, by prepared inserts: the header's tax row,
// the header in its three tables, and per item its tax row and three rows.
class TInsercaoDireta {
public:
    // The transaction member is declared before the statements, so it is built first and each
    // statement is bound to it. Reordering the member declarations would hand the statements a
    // transaction not yet built.
    explicit TInsercaoDireta(TKxConnection& connection)
        : m_transacao(connection.Database()),
          m_imposto(connection.Database(), m_transacao),
          m_pedidoNota(connection.Database(), m_transacao),
          m_nota(connection.Database(), m_transacao),
          m_notaSaida(connection.Database(), m_transacao),
          m_item(connection.Database(), m_transacao),
          m_itemNota(connection.Database(), m_transacao),
          m_itemNotaSaida(connection.Database(), m_transacao)
    {
        // Prepared once and run in each note's own transaction.
        m_imposto.Prepare(QStringLiteral(
            "INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO, BASEICMS, VLRICMS) VALUES (?, ?, ?)"));
        // Eleven placeholders, filled by index 0 to 10 in Insere. Adding a column means
        // renumbering those SetParam calls.
        m_pedidoNota.Prepare(QStringLiteral(
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_OPERNOTA, FK_CONDPAGTO, "
            "NUMERO, FK_PEDIDONOTAIMPOSTO, TOTALPRODUTO, TOTALGERAL, DATAGERACAO, TIPODOCUMENTO) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        m_nota.Prepare(QStringLiteral("INSERT INTO NOTA (PK_PEDIDONOTA, FK_SERIENOTA, DATAEMISSAO) VALUES (?, ?, ?)"));
        m_notaSaida.Prepare(QStringLiteral("INSERT INTO NOTASAIDA (PK_PEDIDONOTA, DATASAIDA) VALUES (?, ?)"));
        // Fourteen placeholders, filled by index 0 to 13 in Insere.
        m_item.Prepare(QStringLiteral(
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_OPERNOTA, FK_MACRO, "
            "FK_UNIDADEFISICA, FK_PEDIDONOTAIMPOSTO, NUMEROITEM, QUANTIDADE, DESCRICAO, VLRUNITARIO, "
            "TOTALBRUTO, ALIQICMS, STATUSCALC) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        m_itemNota.Prepare(QStringLiteral("INSERT INTO ITEMNOTA (PK_ITEMPEDIDONOTA) VALUES (?)"));
        m_itemNotaSaida.Prepare(QStringLiteral("INSERT INTO ITEMNOTASAIDA (PK_ITEMPEDIDONOTA) VALUES (?)"));
    }

    // One note per call, in its own transaction: started, filled, committed. On any exception an
    // active transaction is rolled back and the exception rethrown, so a failed note leaves no
    // partial rows and the next call can start afresh.
    void Grava(int nota)
    {
        m_transacao.Start();
        try {
            Insere(nota);
            m_transacao.Commit();
        } catch (...) {
            if (m_transacao.IsActive())
                m_transacao.Rollback();
            throw;
        }
    }

private:
    void Insere(int nota)
    {
        // Each note takes kItens + 1 consecutive keys, header first and items after. Worked with
        // kItens = 10: note 0 uses 10000000 for the header and 10000001..10000010 for its items,
        // and note 1 starts at 10000011, so no two notes share a key.
        const int chave = kChaveBase + nota * (kItens + 1);
        const QDate hoje = QDate::currentDate();
        // Header totals are summed item by item before any insert, because the header's tax row
        // and header row are written before the items.
        TKxDecimal totalProduto(0, 2);
        TKxDecimal totalIcms(0, 2);
        for (int n = 0; n < kItens; ++n) {
            const TKxDecimal bruto = Quantidade() * Unitario(n);
            totalProduto += bruto;
            // The header's ICMS is the sum of each item's rounded ICMS, not the ICMS of the summed
            // base. Worked for 10 items: gross totals 30.00, 33.75 and so on up to 63.75 sum to
            // 468.75.
            totalIcms += TCalculoFixo::ValorIcms(bruto);
        }
        // The header's tax row uses the header's own key, and parameter 6 of the header points to
        // it by that same key.
        m_imposto.SetParam(0, chave);
        m_imposto.SetParam(1, QVariant::fromValue(totalProduto));
        m_imposto.SetParam(2, QVariant::fromValue(totalIcms));
        m_imposto.Execute();
        m_pedidoNota.SetParam(0, chave);
        m_pedidoNota.SetParam(1, 1);
        m_pedidoNota.SetParam(2, 100);
        m_pedidoNota.SetParam(3, 1);
        m_pedidoNota.SetParam(4, 1);
        // The note number is the loop index plus one, as text.
        m_pedidoNota.SetParam(5, QString::number(nota + 1));
        m_pedidoNota.SetParam(6, chave);
        // The grand total is written equal to the product total.
        m_pedidoNota.SetParam(7, QVariant::fromValue(totalProduto));
        m_pedidoNota.SetParam(8, QVariant::fromValue(totalProduto));
        m_pedidoNota.SetParam(9, hoje);
        m_pedidoNota.SetParam(10, QStringLiteral("4"));
        m_pedidoNota.Execute();
        m_nota.SetParam(0, chave);
        m_nota.SetParam(1, QStringLiteral("1"));
        m_nota.SetParam(2, hoje);
        m_nota.Execute();
        m_notaSaida.SetParam(0, chave);
        m_notaSaida.SetParam(1, hoje);
        m_notaSaida.Execute();
        for (int n = 0; n < kItens; ++n) {
            // Each item's tax row and its three item rows share the item's key.
            const int chaveItem = chave + 1 + n;
            const TKxDecimal bruto = Quantidade() * Unitario(n);
            m_imposto.SetParam(0, chaveItem);
            m_imposto.SetParam(1, QVariant::fromValue(bruto));
            m_imposto.SetParam(2, QVariant::fromValue(TCalculoFixo::ValorIcms(bruto)));
            m_imposto.Execute();
            m_item.SetParam(0, chaveItem);
            m_item.SetParam(1, chave);
            m_item.SetParam(2, QStringLiteral("P001"));
            m_item.SetParam(3, 1);
            m_item.SetParam(4, QStringLiteral("VENDAPJ"));
            m_item.SetParam(5, QStringLiteral("UN"));
            m_item.SetParam(6, chaveItem);
            m_item.SetParam(7, n + 1);
            m_item.SetParam(8, QVariant::fromValue(Quantidade()));
            m_item.SetParam(9, QStringLiteral("PRODUTO UM"));
            m_item.SetParam(10, QVariant::fromValue(Unitario(n)));
            m_item.SetParam(11, QVariant::fromValue(bruto));
            m_item.SetParam(12, QVariant::fromValue(TCalculoFixo::Aliquota()));
            m_item.SetParam(13, QStringLiteral("C"));
            m_item.Execute();
            m_itemNota.SetParam(0, chaveItem);
            m_itemNota.Execute();
            m_itemNotaSaida.SetParam(0, chaveItem);
            m_itemNotaSaida.Execute();
        }
    }

    // Shared by every statement below; Grava opens and closes it once per note.
    TFbTransaction m_transacao;
    TFbStatement m_imposto, m_pedidoNota, m_nota, m_notaSaida, m_item, m_itemNota, m_itemNotaSaida;
};

// Counts a table's rows. It answers -1 when the select returns no row; -1 never equals an expected
// count, so main then reports a mismatch.
qint64 Conta(TKxConnection& connection, const QString& tabela)
{
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(&connection, QStringLiteral("SELECT COUNT(*) FROM ") + tabela, {});
    return linhas.isEmpty() ? -1 : linhas[0][0].toLongLong();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    KxRegisterValueTypes();
    // Collects messages raised during the run; they are printed at the end only if any arrived.
    TKxScriptedMessageSink sink;
    TKxBenchFolder dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no folder for the database\n");
        return 1;
    }
    try {
        QElapsedTimer timer;
        timer.start();
        TKxBenchDatabase banco(dir, QStringLiteral("notas.fdb"));
        TKxConnection& connection = banco.Connection();
        // Runs after the database and its connection exist and before any register or note is
        // written.
        TKxConnection::LoadDatabaseIds();
        Cadastros(connection);
        std::printf("database created in %.1f s\n", timer.elapsed() / 1000.0);

        // Company 1 and its commercial preferences are set before the first note is built.
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        // The lambda ignores its decimal argument, so every item gets a TCalculoFixo.
        TCalculoImpostosItem::InstalaFabrica(
            [](TItemPedidoNota* item, const TKxDecimal&) { return std::make_unique<TCalculoFixo>(item); });

        // Warm-up: generators, pages and statements of both kinds seen once.
        TInsercaoDireta direta(connection);
        // Both paths write kAquecimento notes before timing starts. The plain loop numbers these
        // from kNotas upward, so their keys stay clear of the timed run's notes 0..kNotas-1.
        for (int n = 0; n < kAquecimento; ++n) {
            TNotaSaida nota;
            MontaNota(nota, kItens);
            GravaDocumento(&nota);
            direta.Grava(kNotas + n);
        }

        timer.restart();
        // A fresh TNotaSaida per note, so each iteration times building, computing and saving one
        // note from empty.
        for (int n = 0; n < kNotas; ++n) {
            TNotaSaida nota;
            MontaNota(nota, kItens);
            GravaDocumento(&nota);
        }
        const double objetoS = timer.nsecsElapsed() / 1e9;
        timer.restart();
        // The plain loop runs after the object path, on the same connection and database.
        for (int n = 0; n < kNotas; ++n)
            direta.Grava(n);
        const double diretaS = timer.nsecsElapsed() / 1e9;

        const qint64 notas = Conta(connection, QStringLiteral("NOTASAIDA"));
        const qint64 itens = Conta(connection, QStringLiteral("ITEMNOTASAIDA"));
        const qint64 impostos = Conta(connection, QStringLiteral("PEDIDONOTAIMPOSTO"));
        // Both paths wrote kNotas + kAquecimento notes. Worked with 100 and 3, this gives 206
        // notes and 2,060 items. Tax rows are only printed, not checked.
        const int esperadas = 2 * (kNotas + kAquecimento);
        if (notas != esperadas || itens != esperadas * kItens) {
            std::fprintf(stderr, "rows saved do not match: %lld notes, %lld items (expected %d and %d)\n",
                         static_cast<long long>(notas), static_cast<long long>(itens), esperadas, esperadas * kItens);
            return 1;
        }

        const double objetoPorS = kNotas / objetoS;
        const double diretaPorS = kNotas / diretaS;
        // Equals objetoS / diretaS. Worked: 100 notes in 0.50 s by objects and 0.20 s by inserts
        // give 200 and 500 notes/s, a ratio of 2.50, within the goal.
        const double razao = diretaPorS / objetoPorS;
        std::printf("%d outgoing notes of %d items, one transaction each (%lld tax rows in all)\n", kNotas, kItens,
                    static_cast<long long>(impostos));
        std::printf("built, computed and saved as notes:            %.1f notes/s (%.1f ms each)\n", objetoPorS,
                    1000.0 * objetoS / kNotas);
        std::printf("plain prepared inserts of the same rows:       %.1f notes/s (%.1f ms each)\n", diretaPorS,
                    1000.0 * diretaS / kNotas);
        // The exit code is 2 when the goal is missed, 1 on any error or row mismatch, and 0
        // otherwise.
        const bool ok = razao <= 5.0;
        std::printf("ratio %.2fx; goal: within 5x: %s\n", razao, ok ? "ok" : "MISSED");
        // Both sides' notes and items were counted above.
        KxBenchResultado("notas", 1000.0 * objetoS / kNotas, 1000.0 * diretaS / kNotas, "ms", TKxBenchMeta::Razao(5),
                         true);

        // Built after the counts and never saved, so its rows appear in no count.
        TNotaSaida grande;
        timer.restart();
        MontaNota(grande, kItensGrande);
        const double grandeS = timer.nsecsElapsed() / 1e9;
        std::printf("one note of %d items built and computed (no save): %.2f s; total %s\n", kItensGrande, grandeS,
                    qPrintable(grande.GetFieldAsDecimal(TNotaSaida::totalProduto).ToString()));

        // The factory is replaced with an empty one before the sink is read and the default
        // connection is cleared.
        TCalculoImpostosItem::InstalaFabrica({});
        if (sink.Count() > 0)
            std::printf("messages: %s\n", qPrintable(sink.Texts().join(QLatin1Char('|'))));
        TKxConnection::SetDefault(nullptr);
        return ok ? 0 : 2;
    } catch (const EKxError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
