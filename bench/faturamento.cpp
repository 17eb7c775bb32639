// Measures the issue of outgoing notes on a fresh database on the disk (forced
// writes on): notes of 10 goods items with their tax rows, three instalments,
// stock leaving a place at its average cost, each item billing an order item,
// and a salesman's commission, issued through the NF-e screen's entry point
// without printing, one transaction per note (the counter locked, the number
// recorded, stock, average cost, titles, billed quantities, commission
// forecast, status). Beside it, plain prepared statements write the same rows
// for other notes of the same kind, one transaction per note. The two sides
// take turns in blocks on the same file and each is judged by its median
// note. Goal: 300 notes/s, within 2x of the plain statements.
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
#include "faturamento.h"
#include "itempedidonota.h"
#include "notasaida.h"
#include "notasaidafacade.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "kxsql.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Counts are given to KxBench::Tamanho in pairs. The program uses them as blocks, notes per block
// and warm-up notes per side.
const int kBlocos = KxBench::Tamanho(10, 2);
const int kPorBloco = KxBench::Tamanho(10, 2);
const int kAquecimento = KxBench::Tamanho(3, 1);
constexpr int kItens = 10;
// Each side gets the warm-up notes plus every block's notes, and both sides draw from one key
// range, so the count is doubled. With the first values of each pair that is 2 * (3 + 10 * 10) =
// 206.
const int kNotas = 2 * (kAquecimento + kBlocos * kPorBloco);

// Notes are keyed from 1000; item i of note n is n * 100 + i, the order item
// it bills 5000000 + that.
int ChaveNota(int n) { return 1000 + n; }
// Items are numbered i + 1, from 1 to 10, under the note's key times 100. For example, n = 0, i =
// 0 gives 100001 and n = 5, i = 9 gives 100510. Since i + 1 stays under 100, no two notes share an
// item key.
int ChaveItem(int n, int i) { return ChaveNota(n) * 100 + i + 1; }
// The order item billed by item 100001 is 5100001.
int ChaveItemPedido(int n, int i) { return 5000000 + ChaveItem(n, i); }
// Each note bills an order of its own, as notes from served orders do.
int ChavePedido(int n) { return 600000 + n; }

// Gives "P01" to "P10": two digits, zero-padded.
QString Produto(int i)
{
    return QStringLiteral("P%1").arg(i + 1, 2, 10, QLatin1Char('0'));
}

// Billing computes no tax: the note's tax rows were computed when it was typed.
class TSemImpostos final : public TCalculoImpostosItem {
public:
    // Does nothing, so an item's tax rows are left as Notas wrote them.
    void Calcula() override {}
};

void Executa(TKxConnection& conexao, const QStringList& linhas)
{
    for (const QString& sql : linhas)
        conexao.Database().ExecuteImmediate(sql);
}

// Writes the master data: a customer with a commercial address (1001) and a delivery address
// (1002), and a salesman at 3%. It adds a payment condition of three instalments at 30, 60 and 90
// days (33.3333 + 33.3333 + 33.3334 = 100), a series counter starting at 1, a stock place with an
// outgoing physical operation, and a CFOP that updates the average cost.
void Cadastros(TKxConnection& conexao)
{
    QStringList linhas = {
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA) VALUES (100, 'CLIENTE', '1', 'J')",
        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENDDEFAULT, ENDERECO, FK_UF) "
        "VALUES (1001, 100, 1, '1', '1', 'RUA COMERCIAL', 'RJ')",
        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENTREGA, ENDERECO, FK_UF) "
        "VALUES (1002, 100, 1, '1', 'RUA DA ENTREGA', 'RJ')",
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (200, 'VENDEDOR', '1')",
        "INSERT INTO FATCLIFORVEND (PK_CLIFORVEND, FK_CLIFOR, PERCCOMISSAO, PAGTOCOMISSAO) VALUES (20, 200, 3, '2')",
        "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, GERAFINANCEIRO) VALUES (1, 'VENDA', '1')",
        "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, DESCRICAO) VALUES (7, 'VENDAS')",
        "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, FK_APROPFINAN, GERAFINANCEIRO) VALUES ('M1', 'VENDA', 7, '1')",
        "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO, DIASDIRETOS) VALUES (3, '3X', '1')",
        "INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS, PERCENTUAL) VALUES (31, 3, 30, 33.3333)",
        "INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS, PERCENTUAL) VALUES (32, 3, 60, 33.3333)",
        "INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS, PERCENTUAL) VALUES (33, 3, 90, 33.3334)",
        "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO) VALUES ('1', 'UM', '1')",
        "INSERT INTO FATSERIENOTAEMPRESA (PK_SERIENOTAEMPRESA, FK_EMPRESA, FK_SERIENOTA, PROXIMANOTA) "
        "VALUES (1, 1, '1', 1)",
        "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, NUMERO, DESCRICAO) VALUES (1, 1, '1-1', 'CAIXA')",
        "UPDATE FINPREFERENCIA SET FK_CONTACORRENTE_CREC = 1",
        "UPDATE FATPREFERENCIA SET CALCULOONLINEPEDIDONOTA = '0'",
        "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)",
        "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (14, 'SAIDA', 1)",
        "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, TIPOBAIXA) "
        "VALUES (141, 14, 1, 'S', 'N')",
        "INSERT INTO FATCFOP (PK_CFOP, DESCRICAO, ATUALIZAPRECOMEDIO) VALUES ('5.102', 'VENDA', '1')",
    };
    // The unit "UN", the index "R$" and price table 1 in it come with the new database.
    for (int i = 0; i < kItens; ++i) {
        // Each product gets a row, an entry movement of 1,000,000 units at 10 keyed i + 1, and an
        // SP_PRECOMEDIO call that sets its starting cost.
        linhas << QStringLiteral("INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) "
                                 "VALUES ('%1', 'PRODUTO %1', 'UN')")
                      .arg(Produto(i));
        linhas << QStringLiteral("INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_LOCALESTOQUE, FK_PRODUTO, "
                                 "FK_UNIDADEFISICA, DATA, QUANTENTRADA, QUANTSAIDA, TIPOLANCAMENTO, VLRUNITPRODUTO) "
                                 "VALUES (%1, 1, '%2', 'UN', '2026-01-02 08:00', 1000000, 0, 'E', 10)")
                      .arg(i + 1)
                      .arg(Produto(i));
        linhas << QStringLiteral("EXECUTE PROCEDURE SP_PRECOMEDIO('0', '2026-01-02', 1, NULL, 0, 0, '%1', 'CO', "
                                 "1000000, NULL, 10, %2)")
                      .arg(Produto(i))
                      .arg(i + 1);
    }
    Executa(conexao, linhas);
    // The sequence restarts at 1000, above the seeded movement keys 1 to 10.
    kxsql::Exec(&conexao, QStringLiteral("ALTER SEQUENCE FATMOVESTOQUE RESTART WITH 1000"));
}

// Every note typed (status 1) with its items, tax rows, order links and salesman.
void Notas(TKxConnection& conexao)
{
    // Every note and its order go in under one transaction, committed once at the end. Each note
    // is left typed: status 1, with an empty number.
    TFbTransaction transacao(conexao.Database());
    transacao.Start();
    TFbStatement imposto(conexao.Database(), transacao), pedidoNota(conexao.Database(), transacao),
        nota(conexao.Database(), transacao), notaSaida(conexao.Database(), transacao),
        item(conexao.Database(), transacao), itemNota(conexao.Database(), transacao),
        itemSaida(conexao.Database(), transacao), itemPedido(conexao.Database(), transacao),
        itemPedidoBase(conexao.Database(), transacao), itemPedidoSaida(conexao.Database(), transacao),
        link(conexao.Database(), transacao), comissao(conexao.Database(), transacao),
        pedido(conexao.Database(), transacao), pedidoBase(conexao.Database(), transacao),
        pedidoSaida(conexao.Database(), transacao);
    pedido.Prepare(QStringLiteral(
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_PEDIDONOTAIMPOSTO, DESDOBRAMENTOIPI, DESDOBRAMENTOSUBSTRIB, "
        "FK_ENDCOMERCIAL, FK_EMPRESA, FK_CLIFOR, FK_OPERNOTA, FK_CONDPAGTO, NUMERO, TIPODOCUMENTO) "
        "VALUES (?, ?, '1', '1', 1001, 1, 100, 1, 3, ?, '2')"));
    pedidoBase.Prepare(QStringLiteral("INSERT INTO PEDIDO (PK_PEDIDONOTA, FK_INDICE) VALUES (?, 'R$')"));
    pedidoSaida.Prepare(QStringLiteral(
        "INSERT INTO PEDIDOSAIDA (PK_PEDIDONOTA, FK_PEDIDOSAIDASTATUS, FK_ENDENTREGA, FK_TABPRECO, DATAVALIDADE) "
        "VALUES (?, 3, 1002, 1, '2030-12-31')"));
    imposto.Prepare(QStringLiteral("INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO, BASEICMS, VLRICMS) "
                                   "VALUES (?, ?, ?)"));
    pedidoNota.Prepare(QStringLiteral(
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_OPERNOTA, FK_CONDPAGTO, NUMERO, "
        "FK_PEDIDONOTAIMPOSTO, DESDOBRAMENTOIPI, DESDOBRAMENTOSUBSTRIB, FK_ENDCOMERCIAL, TIPODOCUMENTO, TOTALGERAL, "
        "TOTALGERALFINANCEIRO) VALUES (?, 1, 100, 1, 3, '', ?, '1', '1', 1001, '4', 3000, 3000)"));
    nota.Prepare(QStringLiteral("INSERT INTO NOTA (PK_PEDIDONOTA, FK_SERIENOTA) VALUES (?, '1')"));
    notaSaida.Prepare(QStringLiteral("INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS, FK_ENDENTREGA) "
                                     "VALUES (?, 1, 1002)"));
    item.Prepare(QStringLiteral(
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_OPERNOTA, FK_MACRO, "
        "FK_UNIDADEFISICA, FK_PEDIDONOTAIMPOSTO, NUMEROITEM, FK_OPERFISICA, FK_CFOP, DESCRICAO, DESCRICAORED, "
        "STATUSCALC, DESCZFM, GRUPOIMPRESSAO, QUANTIDADE, VLRUNITARIO, TOTALBRUTO, TOTALLIQUIDO, VALORCONTABIL) "
        "VALUES (?, ?, ?, 1, 'M1', 'UN', ?, ?, 14, '5.102', ?, ?, 'N', '0', '0', 10, 30, 300, 300, 300)"));
    itemNota.Prepare(QStringLiteral("INSERT INTO ITEMNOTA (PK_ITEMPEDIDONOTA, QTDCONVREAL) VALUES (?, 10)"));
    itemSaida.Prepare(QStringLiteral("INSERT INTO ITEMNOTASAIDA (PK_ITEMPEDIDONOTA) VALUES (?)"));
    itemPedido.Prepare(QStringLiteral(
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_OPERNOTA, FK_MACRO, "
        "FK_UNIDADEFISICA, NUMEROITEM, FK_OPERFISICA, STATUSCALC, DESCZFM, GRUPOIMPRESSAO, DESCRICAO, DESCRICAORED, "
        "QUANTIDADE, VLRUNITARIO, FK_PEDIDONOTAIMPOSTO) "
        "VALUES (?, ?, ?, 1, 'M1', 'UN', ?, 14, 'N', '0', '0', ?, ?, 1000, 30, ?)"));
    itemPedidoBase.Prepare(QStringLiteral("INSERT INTO ITEMPEDIDO (PK_ITEMPEDIDONOTA, QUANTFATURADA) VALUES (?, 0)"));
    itemPedidoSaida.Prepare(QStringLiteral("INSERT INTO ITEMPEDIDOSAIDA (PK_ITEMPEDIDONOTA) VALUES (?)"));
    link.Prepare(QStringLiteral("INSERT INTO ITEMPEDIDONOTALINK (PK_ITEMPEDIDONOTALINK, FK_ITEMNOTA, FK_ITEMPEDIDO) "
                                "VALUES (?, ?, ?)"));
    comissao.Prepare(QStringLiteral("INSERT INTO PEDIDONOTACOMISSAO (PK_PEDIDONOTACOMISSAO, FK_PEDIDONOTA, "
                                    "FK_VENDEDOR, PERCCOMISSAO, VLRBASE, VLRCOMISSAO) VALUES (?, ?, 200, 3, 3000, 90)"));
    // Binds the values in list order, so each list must follow the order of its statement's
    // question marks.
    const auto roda = [](TFbStatement& comando, const QVariantList& valores) {
        for (int i = 0; i < valores.size(); ++i)
            comando.SetParam(i, valores[i]);
        comando.Execute();
    };
    for (int n = 0; n < kNotas; ++n) {
        const int chave = ChaveNota(n);
        // The note's tax row has base 3000 and ICMS 540, that is 18%. Each of the ten item rows
        // has 300 and 54, so the items add up to the note.
        roda(imposto, {chave, 3000, 540});
        roda(pedidoNota, {chave, chave});
        roda(nota, {chave});
        roda(notaSaida, {chave});
        const int chavePedido = ChavePedido(n);
        // The order's tax rows are keyed by the order and its items, so they never meet the note
        // keys: at least 600000 against 1000 to about 1200, and 5100001 upwards against 100001
        // upwards.
        roda(imposto, {chavePedido, 0, 0});
        roda(pedido, {chavePedido, chavePedido, QString::number(chavePedido)});
        roda(pedidoBase, {chavePedido});
        roda(pedidoSaida, {chavePedido});
        for (int i = 0; i < kItens; ++i) {
            const int pk = ChaveItem(n, i);
            roda(imposto, {pk, 300, 54});
            roda(item, {pk, chave, Produto(i), pk, i + 1, Produto(i), Produto(i)});
            roda(itemNota, {pk});
            roda(itemSaida, {pk});
            const int pkPedido = ChaveItemPedido(n, i);
            roda(imposto, {pkPedido, 0, 0});
            // Order items are for 1000 units with nothing billed, so each issue can add its 10 to
            // QUANTFATURADA.
            roda(itemPedido, {pkPedido, chavePedido, Produto(i), i + 1, Produto(i), Produto(i), pkPedido});
            roda(itemPedidoBase, {pkPedido});
            roda(itemPedidoSaida, {pkPedido});
            // The link's own key is the note item's key.
            roda(link, {pk, pk, pkPedido});
        }
        roda(comissao, {chave, chave});
    }
    transacao.Commit();
}

double MedianaMs(std::vector<double> segundos)
{
    if (segundos.empty())
        return 0;
    std::sort(segundos.begin(), segundos.end());
    const size_t meio = segundos.size() / 2;
    return 1000.0 * (segundos.size() % 2 ? segundos[meio] : (segundos[meio - 1] + segundos[meio]) / 2);
}

// The rows an issue writes, by prepared statements and nothing else.
class TGravacaoDireta {
public:
    // All thirteen statements share one transaction and are prepared once here. Grava starts and
    // ends the transaction for each note.
    explicit TGravacaoDireta(TKxConnection& conexao)
        : m_conexao(conexao),
          m_transacao(conexao.Database()),
          m_contador(conexao.Database(), m_transacao),
          m_avanca(conexao.Database(), m_transacao),
          m_usado(conexao.Database(), m_transacao),
          m_pedidoNota(conexao.Database(), m_transacao),
          m_nota(conexao.Database(), m_transacao),
          m_notaSaida(conexao.Database(), m_transacao),
          m_movimento(conexao.Database(), m_transacao),
          m_link(conexao.Database(), m_transacao),
          m_custo(conexao.Database(), m_transacao),
          m_titulo(conexao.Database(), m_transacao),
          m_faturada(conexao.Database(), m_transacao),
          m_previsao(conexao.Database(), m_transacao),
          m_previsaoLink(conexao.Database(), m_transacao)
    {
        // WITH LOCK locks the counter row for the whole transaction, so number allocation is
        // serialised and the read takes place before any writes for the note.
        m_contador.Prepare(QStringLiteral("SELECT PK_SERIENOTAEMPRESA, PROXIMANOTA FROM FATSERIENOTAEMPRESA "
                                          "WHERE FK_EMPRESA = 1 AND FK_SERIENOTA = '1' WITH LOCK"));
        m_avanca.Prepare(QStringLiteral("UPDATE FATSERIENOTAEMPRESA SET PROXIMANOTA = ? WHERE PK_SERIENOTAEMPRESA = 1"));
        m_usado.Prepare(QStringLiteral("INSERT INTO FATNUMERONOTAUSADO (FK_EMPRESA, FK_SERIENOTA, NUMERO, FK_PEDIDONOTA) "
                                       "VALUES (1, '1', ?, ?)"));
        m_pedidoNota.Prepare(QStringLiteral("UPDATE PEDIDONOTA SET NUMERO = ? WHERE PK_PEDIDONOTA = ?"));
        m_nota.Prepare(QStringLiteral("UPDATE NOTA SET DATAEMISSAO = ?, HORAEMISSAO = ? WHERE PK_PEDIDONOTA = ?"));
        m_notaSaida.Prepare(QStringLiteral("UPDATE NOTASAIDA SET FK_NOTASAIDASTATUS = 2, DATASAIDA = ?, HORASAIDA = ? "
                                           "WHERE PK_PEDIDONOTA = ?"));
        m_movimento.Prepare(QStringLiteral(
            "INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_LOCALESTOQUE, FK_PRODUTO, FK_UNIDADEFISICA, DATA, "
            "QUANTENTRADA, QUANTSAIDA, TIPOLANCAMENTO, VLRUNITPRODUTO, DOCUMENTO) VALUES (?, 1, ?, 'UN', ?, 0, 10, "
            "'S', 10, ?)"));
        m_link.Prepare(QStringLiteral("INSERT INTO ITEMNOTAMOVESTOQUELINK (PK_ITEMNOTAMOVESTOQUELINK, FK_ITEMNOTA, "
                                      "FK_MOVESTOQUE) VALUES (?, ?, ?)"));
        m_custo.Prepare(QStringLiteral("EXECUTE PROCEDURE SP_PRECOMEDIO('0', ?, 1, 100, ?, 0, ?, 'VE', 10, NULL, 10, ?)"));
        m_titulo.Prepare(QStringLiteral(
            "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, FK_ORIGEMDOC, FK_ORIGEMDOCID, NUMDOCTO, "
            "DTEMISSAO, DTVENCIMENTO, VALORPARCELA, FK_SITUACAO, FK_CONTACORRENTE) VALUES (?, 1, 100, 215, ?, ?, ?, "
            "?, 1000, 1, 1)"));
        m_faturada.Prepare(QStringLiteral("UPDATE ITEMPEDIDO SET QUANTFATURADA = QUANTFATURADA + 10 "
                                          "WHERE PK_ITEMPEDIDONOTA = ?"));
        m_previsao.Prepare(QStringLiteral(
            "INSERT INTO FATCOMISSAO (PK_COMISSAO, FK_EMPRESAS, FK_VENDEDOR, DATAEMISSAO, VALORCREDITO, PREVISTA, "
            "DATAPREVISTA, PARCELA) VALUES (?, 1, 200, ?, 90, '1', ?, 1)"));
        m_previsaoLink.Prepare(QStringLiteral("INSERT INTO PEDIDONOTACOMISSAOLINK (PK_PEDIDONOTACOMISSAOLINK, "
                                              "FK_COMISSAO, FK_PEDIDONOTA) VALUES (?, ?, ?)"));
    }

    // Takes the next number from the locked counter and writes it zero-padded to six digits (7
    // becomes "000007"). It then writes a movement, a link and a cost update for each item, three
    // titles, the billed quantities, the commission forecast and the status. The counter is
    // advanced last, just before the commit.
    void Grava(int n)
    {
        const int chave = ChaveNota(n);
        const QDate hoje = QDate::currentDate();
        const QString hora = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
        m_transacao.Start();
        try {
            m_contador.Execute();
            m_contador.Fetch();
            const int numero = m_contador.Value(1).toInt();
            m_contador.CloseCursor();
            const QString texto = QStringLiteral("%1").arg(numero, 6, 10, QLatin1Char('0'));
            Roda(m_pedidoNota, {texto, chave});
            Roda(m_nota, {hoje, hora, chave});
            for (int i = 0; i < kItens; ++i) {
                // Every movement needs its key both in the movement row and in the link and cost
                // call that follow, so it is kept in a variable.
                const qint64 movimento = m_conexao.NextID(QStringLiteral("FATMOVESTOQUE"), false);
                Roda(m_movimento, {movimento, Produto(i), QDateTime(hoje, QTime(10, 0)), texto});
                Roda(m_link, {m_conexao.NextID(QStringLiteral("ITEMNOTAMOVESTOQUELINK"), false), ChaveItem(n, i),
                              movimento});
                Roda(m_custo, {hoje, chave, Produto(i), movimento});
            }
            // The titles are numbered "000007/1" to "000007/3" and fall due 30, 60 and 90 days
            // after today. Their VALORPARCELA of 1000 each totals the note's 3000.
            for (int p = 1; p <= 3; ++p)
                Roda(m_titulo, {m_conexao.NextID(QStringLiteral("FINCREC"), false), chave,
                                QStringLiteral("%1/%2").arg(texto).arg(p), hoje, hoje.addDays(30 * p)});
            // Each order item's QUANTFATURADA grows by 10, the quantity of the note item that
            // bills it.
            for (int i = 0; i < kItens; ++i)
                Roda(m_faturada, {ChaveItemPedido(n, i)});
            const qint64 previsao = m_conexao.NextID(QStringLiteral("FATCOMISSAO"), false);
            Roda(m_previsao, {previsao, hoje, hoje});
            Roda(m_previsaoLink, {m_conexao.NextID(QStringLiteral("PEDIDONOTACOMISSAOLINK"), false), previsao, chave});
            // Status 2 is what the counts at the end of main filter on.
            Roda(m_notaSaida, {hoje, hora, chave});
            Roda(m_usado, {numero, chave});
            // The counter is left at numero + 1.
            Roda(m_avanca, {numero + 1});
            m_transacao.Commit();
        } catch (...) {
            if (m_transacao.IsActive())
                m_transacao.Rollback();
            throw;
        }
    }

private:
    static void Roda(TFbStatement& comando, const QVariantList& valores)
    {
        for (int i = 0; i < valores.size(); ++i)
            comando.SetParam(i, valores[i]);
        comando.Execute();
    }

    TKxConnection& m_conexao;
    TFbTransaction m_transacao;
    TFbStatement m_contador, m_avanca, m_usado, m_pedidoNota, m_nota, m_notaSaida, m_movimento, m_link, m_custo,
        m_titulo, m_faturada, m_previsao, m_previsaoLink;
};

// Loads the typed note by key and issues it, so every timed issue includes the load. The note
// object lives only for this call.
void Emite(int n)
{
    TNotaSaida nota;
    nota.LoadByPk(ChaveNota(n));
    TNotaSaidaFacade::FaturarComNumero(&nota, QString(), QString(), QString(), -2, QDate::currentDate(), false);
}

} // namespace

int main(int argc, char** argv)
{
    TKxDiskBench bench(argc, argv);
    if (!bench.FolderReady())
        return 1;
    // Messages collected by the sink during the run are printed after the counts.
    TKxScriptedMessageSink& sink = bench.Sink();
    try {
        QElapsedTimer timer;
        timer.start();
        TKxBenchDatabase banco(bench.Folder(), QStringLiteral("faturamento.fdb"));
        TKxConnection& conexao = banco.Connection();
        TKxConnection::LoadDatabaseIds();
        Cadastros(conexao);
        Notas(conexao);
        std::printf("database created with %d typed notes in %.1f s\n", kNotas, timer.elapsed() / 1000.0);

        // The session is given company 1 and its commercial preferences before the tax factory and
        // billing are installed and before any note is issued.
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetERPInfo()->IdCooperador = 1;
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        // Every item gets a TSemImpostos, whatever item and value are passed in, so no issue
        // recomputes taxes.
        TCalculoImpostosItem::InstalaFabrica(
            [](TItemPedidoNota*, const TKxDecimal&) { return std::make_unique<TSemImpostos>(); });
        InstalaFaturamento();

        TGravacaoDireta direta(conexao);
        // Notes 0, 2, 4, ... are issued; 1, 3, 5, ... written plainly.
        int proxima = 0;
        // Warm-up issues notes 0, 2, 4 and writes notes 1, 3, 5 plainly, leaving proxima at 2 *
        // kAquecimento.
        for (int i = 0; i < kAquecimento; ++i, proxima += 2) {
            Emite(proxima);
            direta.Grava(proxima + 1);
        }
        std::vector<double> emissao, plano;
        // Each block takes the next 2 * kPorBloco notes. Even blocks issue first and odd blocks
        // write plainly first, so neither side always runs second. With 3 warm-up notes and 10 per
        // block, block 0 issues 6, 8, ..., 24 and writes 7, 9, ..., 25.
        for (int bloco = 0; bloco < kBlocos; ++bloco) {
            const int inicio = proxima;
            const auto mede = [&](bool emite) {
                for (int i = 0; i < kPorBloco; ++i) {
                    const int n = inicio + 2 * i + (emite ? 0 : 1);
                    // Only the single issue or write is timed; the timer restarts right before it.
                    timer.restart();
                    if (emite)
                        Emite(n);
                    else
                        direta.Grava(n);
                    (emite ? emissao : plano).push_back(timer.nsecsElapsed() / 1e9);
                }
            };
            mede(bloco % 2 == 0);
            mede(bloco % 2 != 0);
            proxima += 2 * kPorBloco;
        }

        // Returns the first column of the first row as text, or an empty string when there are no
        // rows.
        const auto conta = [&](const char* sql) {
            const QVector<kxsql::TRow> linhas = kxsql::Select(&conexao, QString::fromLatin1(sql));
            return linhas.isEmpty() ? QString() : kxsql::Text(linhas[0][0]);
        };
        const double emissaoMs = MedianaMs(emissao);
        const double planoMs = MedianaMs(plano);
        // A zero plain median gives a ratio of 0 instead of a division by zero.
        const double razao = planoMs > 0 ? emissaoMs / planoMs : 0;
        std::printf("%d notes of %d items each way, one transaction each, in blocks of %d taken in turns\n",
                    int(emissao.size()), kItens, kPorBloco);
        std::printf("issued through FaturarComNumero:  %.1f notes/s (%.2f ms each)\n", 1000.0 / emissaoMs, emissaoMs);
        std::printf("plain prepared statements:        %.1f notes/s (%.2f ms each)\n", 1000.0 / planoMs, planoMs);
        // 300 notes/s means a median issue of at most 3.33 ms.
        std::printf("ratio of medians %.2fx; goal: within 2x: %s; goal 300 notes/s: %s\n", razao,
                    razao <= 2.0 ? "ok" : "MISSED", 1000.0 / emissaoMs >= 300 ? "ok" : "MISSED");
        std::printf("issued notes %s, titles %s, movements %s, counter %s\n",
                    qPrintable(conta("SELECT COUNT(*) FROM NOTASAIDA WHERE FK_NOTASAIDASTATUS = 2")),
                    qPrintable(conta("SELECT COUNT(*) FROM FINCREC")),
                    qPrintable(conta("SELECT COUNT(*) FROM FATMOVESTOQUE")),
                    qPrintable(conta("SELECT PROXIMANOTA FROM FATSERIENOTAEMPRESA WHERE PK_SERIENOTAEMPRESA = 1")));
        if (sink.Count() > 0)
            std::printf("messages: %s\n", qPrintable(sink.Texts().join(QLatin1Char('|'))));
        // Issued notes have even keys, plainly written ones odd: each side leaves the same rows.
        const auto lados = [&](const char* tabela, const char* chave, const char* filtro) {
            // Returns "total/odd", where total is the row count and odd is the number of rows with
            // an odd key, that is, rows written plainly. The key >= 1000 filter applies to every
            // table checked.
            return conta(qPrintable(QStringLiteral("SELECT COUNT(*) || '/' || SUM(MOD(%2, 2)) FROM %1 WHERE %2 >= 1000 %3")
                                        .arg(QLatin1String(tabela), QLatin1String(chave), QLatin1String(filtro))));
        };
        // Each side wrote its timed notes plus the warm-up ones. With 100 and 3 that makes 103, so
        // NOTASAIDA should read "206/103", FINCREC "618/309" (three titles per note) and the links
        // "206/103".
        const int porLado = int(emissao.size()) + kAquecimento;
        const QString esperado = QStringLiteral("%1/%2");
        const bool concordam =
            lados("NOTASAIDA", "PK_PEDIDONOTA", "AND FK_NOTASAIDASTATUS = 2") == esperado.arg(2 * porLado).arg(porLado) &&
            lados("FINCREC", "FK_ORIGEMDOCID", "") == esperado.arg(6 * porLado).arg(3 * porLado) &&
            lados("PEDIDONOTACOMISSAOLINK", "FK_PEDIDONOTA", "") == esperado.arg(2 * porLado).arg(porLado);
        // The agreement of the two sides is passed as the result's check. If KxBenchResultado
        // fails, the program exits with 1.
        if (!KxBenchResultado("faturamento", emissaoMs, planoMs, "ms", TKxBenchMeta::Razao(2), concordam))
            return 1;
    } catch (const EKxError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    }
    return 0;
}
