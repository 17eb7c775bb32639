// Measures the billing of released orders: 1,000 orders of 10 items, each
// billed whole on a note of its own, built in memory (GerarNotas) and saved
// with the delivery schedules they book in one transaction (SalvaNotas).
//
// Beside it, in the same run and on the same disk: the same rows (note
// header, note and outgoing-note rows, tax rows, items with their note and
// outgoing rows, order links, schedule links, and the schedule rows booked)
// inserted by plain prepared statements in one transaction. Goal: within 3x.
#include "benchcomum.h"
#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxvalues.h"

#include "calculoimpostositem.h"
#include "empresa.h"
#include "pedidosaidaatendimentoparanotahandle.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace {

// KOVA_BENCH_PEDIDOS measures fewer orders (a profile run).
const int kPedidos = qEnvironmentVariableIsSet("KOVA_BENCH_PEDIDOS") ? qEnvironmentVariableIntValue("KOVA_BENCH_PEDIDOS")
                                                                     : KxBench::Tamanho(1000, 3);
constexpr int kItens = 10;
constexpr int kPrimeiroPedido = 10000;

class TSemImpostos final : public TCalculoImpostosItem {
public:
    void Calcula() override {}
};

void Executa(TKxConnection& connection, TFbTransaction& t, const QString& sql, const QVariantList& valores = {})
{
    TFbStatement comando(connection.Database(), t);
    comando.Prepare(sql);
    for (int i = 0; i < valores.size(); ++i)
        comando.SetParam(i, valores[i]);
    comando.Execute();
}

// Registers and the released orders, each item with its schedule row.
void Cadastros(TKxConnection& connection)
{
    TKxTransacao transacao(&connection);
    connection.RunInTransaction([&](TFbTransaction& t) {
        for (const char* sql :
             {"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA) VALUES (100, 'CLIENTE', '1', 'J')",
              "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, COMERCIAL, ENDDEFAULT, ENDERECO, FK_UF) "
              "VALUES (1001, 100, '1', '1', 'RUA COMERCIAL', 'SP')",
              "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, ENTREGA, ENDDEFAULT, ENDERECO, FK_UF) "
              "VALUES (1002, 100, '1', '1', 'RUA DA ENTREGA', 'SP')",
              "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, AUTOFISCALPADRAO, VENDA) VALUES (1, 'VENDA', '1', '1')",
              "INSERT INTO AUTOFISCALPADRAO (PK_AUTOFISCALPADRAO, FK_OPERNOTA, FK_MACROPJ, FK_MACROPF) "
              "VALUES (1, 1, 'M1', 'M1')",
              "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, DESCRICAO) VALUES (7, 'VENDAS')",
              "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (1, 'SAIDA', 1)",
              "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (1, 'A VISTA')",
              "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, SAIDA, MACROATIVA, TOTALIZADOR, GERAFINANCEIRO, "
              "FK_APROPFINAN) VALUES ('M1', 'VENDA', '1', '1', '1', '1', 7)",
              "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, ESPECIE) VALUES ('1', 'UM', '1', 'NF')",
              "UPDATE FATPREFERENCIA SET CALCULOONLINEPEDIDONOTA = '0'",
              "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODUTOSERVICO, PRODATIVO) VALUES ('P1', 'PRODUTO', 'P', '1')"})
            Executa(connection, t, QString::fromLatin1(sql));
        TFbStatement pedidoNota(connection.Database(), t);
        pedidoNota.Prepare(QStringLiteral(
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_OPERNOTA, FK_CONDPAGTO, FK_ENDCOMERCIAL, "
            "NUMERO, TIPODOCUMENTO, TIPOFRETE, PERCDESCONTO, DATAGERACAO, DESDOBRAMENTOIPI) "
            "VALUES (?, 1, 100, 1, 1, 1001, ?, '2', '1', 0, CURRENT_DATE, '0')"));
        TFbStatement pedido(connection.Database(), t);
        pedido.Prepare(QStringLiteral("INSERT INTO PEDIDO (PK_PEDIDONOTA) VALUES (?)"));
        TFbStatement pedidoSaida(connection.Database(), t);
        pedidoSaida.Prepare(QStringLiteral("INSERT INTO PEDIDOSAIDA (PK_PEDIDONOTA, FK_PEDIDOSAIDASTATUS, FK_ENDENTREGA) "
                                                     "VALUES (?, 3, 1002)"));
        TFbStatement item(connection.Database(), t);
        item.Prepare(QStringLiteral(
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_OPERNOTA, FK_MACRO, "
            "FK_OPERFISICA, FK_UNIDADEFISICA, NUMEROITEM, QUANTIDADE, VLRUNITARIO, TOTALBRUTO, PERCDESCONTO, "
            "DESCRICAO, DESCRICAORED, GRUPOIMPRESSAO) VALUES (?, ?, 'P1', 1, 'M1', 1, 'UN', ?, 10, 12.5, 125, 0, "
            "'PRODUTO', 'P1', '0')"));
        TFbStatement itemPedido(connection.Database(), t);
        itemPedido.Prepare(QStringLiteral("INSERT INTO ITEMPEDIDO (PK_ITEMPEDIDONOTA, QUANTFATURADA) VALUES (?, 0)"));
        TFbStatement itemSaida(connection.Database(), t);
        itemSaida.Prepare(QStringLiteral("INSERT INTO ITEMPEDIDOSAIDA (PK_ITEMPEDIDONOTA) VALUES (?)"));
        TFbStatement programacao(connection.Database(), t);
        programacao.Prepare(QStringLiteral(
            "INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, QUANTIDADE, QUANTENTREGUE, "
            "DATAPREVENTREGA, FK_ITEMPEDIDONOTA) VALUES (?, 10, 0, CURRENT_DATE, ?)"));
        for (int p = 0; p < kPedidos; ++p) {
            const int chave = kPrimeiroPedido + p;
            pedidoNota.SetParam(0, chave);
            pedidoNota.SetParam(1, QStringLiteral("%1").arg(chave, 6, 10, QLatin1Char('0')));
            pedidoNota.Execute();
            pedido.SetParam(0, chave);
            pedido.Execute();
            pedidoSaida.SetParam(0, chave);
            pedidoSaida.Execute();
            for (int i = 0; i < kItens; ++i) {
                const int chaveItem = chave * 100 + i;
                item.SetParam(0, chaveItem);
                item.SetParam(1, chave);
                item.SetParam(2, i + 1);
                item.Execute();
                itemPedido.SetParam(0, chaveItem);
                itemPedido.Execute();
                itemSaida.SetParam(0, chaveItem);
                itemSaida.Execute();
                programacao.SetParam(0, chaveItem);
                programacao.SetParam(1, chaveItem);
                programacao.Execute();
            }
        }
    });
    transacao.Commit();
}

// The same rows as the notes, by plain prepared statements in one transaction.
void NotasSimples(TKxConnection& connection)
{
    TKxTransacao transacao(&connection);
    connection.RunInTransaction([&](TFbTransaction& t) {
        const auto prepara = [&](const char* sql) {
            auto comando = std::make_unique<TFbStatement>(connection.Database(), t);
            comando->Prepare(QString::fromLatin1(sql));
            return comando;
        };
        auto imposto = prepara("INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO) VALUES (?)");
        auto cabecalho = prepara(
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_OPERNOTA, FK_CONDPAGTO, FK_ENDCOMERCIAL, "
            "NUMERO, TIPODOCUMENTO, TIPOFRETE, PERCDESCONTO, FK_PEDIDONOTAIMPOSTO, TOTALPRODUTO, TOTALGERAL, "
            "TOTALGERALFINANCEIRO, DATAGERACAO, HORAGERACAO, DESDOBRAMENTOIPI) VALUES (?, 1, 100, 1, 1, 1001, "
            "'00000', '4', '1', 0, ?, 1250, 1250, 1250, CURRENT_DATE, '08:00:00', '0')");
        auto nota = prepara("INSERT INTO NOTA (PK_PEDIDONOTA, FK_SERIENOTA) VALUES (?, '1')");
        auto notaSaida =
            prepara("INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS, FK_ENDENTREGA) VALUES (?, 9, 1002)");
        auto item = prepara(
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_OPERNOTA, FK_MACRO, "
            "FK_OPERFISICA, FK_UNIDADEFISICA, NUMEROITEM, QUANTIDADE, VLRUNITARIO, TOTALBRUTO, TOTALLIQUIDO, "
            "PERCDESCONTO, DESCRICAO, DESCRICAORED, GRUPOIMPRESSAO, FK_PEDIDONOTAIMPOSTO) VALUES (?, ?, 'P1', 1, "
            "'M1', 1, 'UN', ?, 10, 12.5, 125, 125, 0, 'PRODUTO', 'P1', '0', ?)");
        auto itemNota = prepara("INSERT INTO ITEMNOTA (PK_ITEMPEDIDONOTA) VALUES (?)");
        auto itemNotaSaida = prepara("INSERT INTO ITEMNOTASAIDA (PK_ITEMPEDIDONOTA) VALUES (?)");
        auto link = prepara("INSERT INTO ITEMPEDIDONOTALINK (PK_ITEMPEDIDONOTALINK, FK_ITEMNOTA, FK_ITEMPEDIDO) "
                            "VALUES (?, ?, ?)");
        auto linkProgramacao = prepara(
            "INSERT INTO ITEMPROGENTREGANOTALINK (PK_ITEMPROGENTREGANOTALINK, FK_ITEMNOTA, FK_ITEMPROGRAMACAOENTREGA, "
            "QUANTENTREGUE) VALUES (?, ?, ?, 10)");
        auto entrega = prepara("UPDATE ITEMPROGRAMACAOENTREGA SET QUANTENTREGUE = QUANTENTREGUE + 10, "
                               "FINALIZADO = '1', DATAFINALIZADO = CURRENT_DATE WHERE PK_ITEMPROGRAMACAOENTREGA = ?");
        const auto roda = [](TFbStatement& comando, const QVariantList& valores) {
            for (int i = 0; i < valores.size(); ++i)
                comando.SetParam(i, valores[i]);
            comando.Execute();
        };
        const qint64 base = 50000000;
        for (int p = 0; p < kPedidos; ++p) {
            const qint64 chave = base + qint64(p) * 100;
            roda(*imposto, {chave});
            roda(*cabecalho, {chave, chave});
            roda(*nota, {chave});
            roda(*notaSaida, {chave});
            for (int i = 0; i < kItens; ++i) {
                const qint64 chaveItem = chave + 1 + i;
                const qint64 itemPedido = qint64(kPrimeiroPedido + p) * 100 + i;
                roda(*imposto, {chaveItem});
                roda(*item, {chaveItem, chave, i + 1, chaveItem});
                roda(*itemNota, {chaveItem});
                roda(*itemNotaSaida, {chaveItem});
                roda(*link, {chaveItem, chaveItem, itemPedido});
                roda(*linkProgramacao, {chaveItem, chaveItem, itemPedido});
                roda(*entrega, {itemPedido});
            }
        }
    });
    transacao.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    TKxDiskBench bench(argc, argv);
    if (!bench.FolderReady())
        return 1;
    try {
        QElapsedTimer timer;
        timer.start();
        TKxBenchDatabase banco(bench.Folder(), QStringLiteral("atendimento.fdb"));
        TKxConnection& connection = banco.Connection();
        TKxConnection::LoadDatabaseIds();
        Cadastros(connection);
        std::printf("database created in %.1f s\n", timer.elapsed() / 1000.0);

        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        TCalculoImpostosItem::InstalaFabrica(
            [](TItemPedidoNota*, const TKxDecimal&) { return std::make_unique<TSemImpostos>(); });

        TPedidoSaidaAtendimentoParaNotaHandle notas;
        for (int p = 0; p < kPedidos; ++p) {
            for (int i = 0; i < kItens; ++i) {
                TPedidoSaidaAtendimentoParaNotaHandle::TItem item;
                item.Cliente = 100;
                item.CondPagto = 1;
                item.OperNota = 1;
                item.TipoFrete = QStringLiteral("1");
                item.Pedido = kPrimeiroPedido + p;
                item.ItemPedido = qint64(kPrimeiroPedido + p) * 100 + i;
                item.Quantidade = TKxDecimal::FromInt(10);
                item.VlrUnitario = TKxDecimal(125, 1);
                item.Agrupar = QStringLiteral("N");
                item.Descricao = QStringLiteral("PRODUTO");
                notas.AdicionaItem(item);
            }
        }
        // KOVA_BENCH_TRACE=1 counts the statements of each step per order;
        // 2 lists them too (with few orders).
        const int trace = qEnvironmentVariableIntValue("KOVA_BENCH_TRACE");
        const auto mostraTrace = [trace](const char* passo) {
            if (!trace)
                return;
            GetTracer()->Active = false;
            const QStringList& linhas = GetTracer()->Lines();
            std::printf("%s: %lld statements, %.1f per order\n", passo, qlonglong(linhas.size()),
                        double(linhas.size()) / kPedidos);
            if (trace == 2)
                for (const QString& linha : linhas)
                    std::printf("  %s\n", qPrintable(linha.left(300)));
            GetTracer()->Clear();
        };
        GetTracer()->Clear();
        GetTracer()->Active = trace != 0;
        timer.restart();
        notas.GerarNotas(QStringLiteral("1"));
        const double geraS = timer.nsecsElapsed() / 1e9;
        mostraTrace("GerarNotas");
        GetTracer()->Active = trace != 0;
        timer.restart();
        notas.SalvaNotas();
        const double salvaS = timer.nsecsElapsed() / 1e9;
        mostraTrace("SalvaNotas");
        if (notas.QtdNotas() != kPedidos) {
            std::fprintf(stderr, "%d notes built, %d expected\n", notas.QtdNotas(), kPedidos);
            return 1;
        }

        timer.restart();
        NotasSimples(connection);
        const double simplesS = timer.nsecsElapsed() / 1e9;

        const double handleS = geraS + salvaS;
        std::printf("notes of %d orders of %d items: GerarNotas %.2f s, SalvaNotas %.2f s, together %.2f s\n",
                    kPedidos, kItens, geraS, salvaS, handleS);
        std::printf("same rows by plain prepared statements, one transaction: %.2f s\n", simplesS);
        const double razao = handleS / simplesS;
        std::printf("ratio: %.2fx (goal: within 3x)\n", razao);
        // The notes built were counted against the orders above.
        KxBenchResultado("atendimento", handleS, simplesS, "s", TKxBenchMeta::Razao(3), true);
        return razao <= 3.0 ? 0 : 2;
    } catch (const EKxError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    }
}
