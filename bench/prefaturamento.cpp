// Measures the pre-invoicing of the equipment contracts on a database on the
// disk: due contracts of two items, each item with three machines out in one
// exit, one of them returned (withdrawal order) and one with a closed service
// order read above its exit, processed into the summary, contract and line
// sets. Beside it, a plain loop reads the same rows with one prepared
// statement per kind (items, exits, service-order reading, return) and runs
// the same arithmetic. The figure is the time of one contract; goal: within
// 3x of the plain loop; both totals must agree.
#include "benchcomum.h"
#include "fbstatement.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxfield.h"
#include "kxsql.h"
#include "prefaturamentoequipamentos.h"

#include <QDate>
#include <QElapsedTimer>

#include <memory>

namespace {

// Builds a disk database of due equipment contracts, times TPreFaturamentoEquipamentos::Processa
// over it, then times Direto, which reads the same rows with one prepared statement per kind and
// runs each machine through CalculaMaquina. Cadastros must run first and commit, since both
// readers depend on its rows. Processa and Direto then run one after the other on the same
// connection, each under its own timer. The sum of the summary's TotalItem is compared with
// Direto's total, and the processed count with kContratos. The pass result needs both that
// agreement and the time ratio.
const int kContratos = KxBench::Tamanho(300, 3);
constexpr int kItens = 2;
constexpr int kMaquinas = 3;
const QDate kSaida(2026, 3, 1);
const QDate kFaturamento(2026, 3, 31);

// Keys derive from the loop counters: contract 0 is 1000, its item 1 is Item(1000, 1) = 10001,
// that item's exit shares the key 10001, and its machine 2 is SaidaItem(10001, 2) = 100012; keys
// stay distinct only while kItens and kMaquinas are below 10.
int Contrato(int c) { return 1000 + c; }
int Item(int contrato, int i) { return contrato * 10 + i; }
int Saida(int item) { return item; }
int SaidaItem(int item, int m) { return item * 10 + m; }

void Cadastros(TKxConnection& c)
{
    // Reference product and client rows go in through kxsql::Exec before the transaction below
    // opens; every contract, item, equipment and exit line refers to product 'GER' or client 100.
    const QStringList registros = {
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODATIVO) VALUES ('GER', 'GERADOR', "
        "'GERADOR', '1')",
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, SITUACAO) VALUES (100, 'CONSTRUTORA', '1', 'A')",
    };
    for (const QString& sql : registros)
        kxsql::Exec(&c, sql);
    // The prepared statements bind to c.ActiveTransaction(), so this transaction has to exist
    // before prepara runs, and every insert below becomes visible only at the Commit at the end.
    TKxTransacao tx(&c);
    const auto prepara = [&](const char* sql) {
        auto s = std::make_unique<TFbStatement>(c.Database(), *c.ActiveTransaction());
        s->Prepare(QString::fromLatin1(sql));
        return s;
    };
    auto contrato = prepara(
        "INSERT INTO FATCONTRATOSERVICO (PK_CONTRATOSERVICO, FK_CLIFOR, NUMERO, FK_EMPRESAS, FK_STATUSCONTRATOSERVICO, "
        "TIPOCONTRATOSERVICO, TIPOFATURAMENTO, TIPOFRETESAIDA, TIPOFRETEENTRADA) VALUES (?, 100, ?, 1, 5, 'C', 'O', "
        "'3', '3')");
    auto item = prepara(
        "INSERT INTO FATCONTRATOSERVICOITEM (PK_CONTRATOSERVICOITEM, FK_CONTRATOSERVICO, FK_PRODUTO, QTDE, QTDEDIAS, "
        "FATOR, PRECOUNITARIO, PRUNITARIOREAL, TIPOITEM, COBRAR, NUMEROITEM, PORCENTAGEMDEVOLUCAO) VALUES (?, ?, "
        "'GER', 1, 30, 8, 12.5, 12.5, 'L', '1', ?, 50)");
    auto equipamento = prepara("INSERT INTO MANEQUIPAMENTO (PK_EQUIPAMENTO, FK_EMPRESAS, FK_PRODUTO, DESCRICAO, "
                               "UNIDADECONTROLE, ATIVO) VALUES (?, 1, 'GER', 'GERADOR 150', 'HR', '1')");
    auto saida = prepara("INSERT INTO MANSAIDAEQUIPAMENTO (PK_SAIDAEQUIPAMENTO, FK_EMPRESAS, FK_CONTRATOSERVICO, "
                         "DATASAIDA) VALUES (?, 1, ?, ?)");
    auto saidaItem = prepara(
        "INSERT INTO MANSAIDAEQUIPAMENTOITEM (PK_SAIDAEQUIPAMENTOITEM, FK_SAIDAEQUIPAMENTO, FK_EQUIPAMENTO, "
        "QTDECONTROLESAIDA, FK_PRODUTO, SITUACAO, MOTIVO, FK_CONTRATOSERVICOITEM, QTDECONTROLEUSADO) VALUES (?, ?, ?, "
        "100, 'GER', ?, 'S', ?, 0)");
    auto entrada = prepara("INSERT INTO MANENTRADAEQUIPAMENTO (PK_ENTRADAEQUIPAMENTO, FK_EMPRESAS, FK_CONTRATOSERVICO, "
                           "DATAENTRADA, STATUS) VALUES (?, 1, ?, ?, '2')");
    auto entradaItem = prepara(
        "INSERT INTO MANENTRADAEQUIPAMENTOITEM (PK_ENTRADAEQUIPAMENTOITEM, FK_ENTRADAEQUIPAMENTO, FK_EQUIPAMENTO, "
        "FK_SAIDAEQUIPAMENTOITEM, QTDECONTROLEENTRADA, SITUACAO, MOTIVO) VALUES (?, ?, ?, ?, 150, 'E', 'S')");
    auto os = prepara("INSERT INTO MANOS (PK_OS, FK_CONTRATOSERVICO, FK_EQUIPAMENTO, DATAFECHAMENTO, QTDECONTROLE) "
                      "VALUES (?, ?, ?, ?, 400)");
    // Per contract: two items, one exit per item and three exit lines per exit, each line with its
    // own equipment row whose key is the exit line key as text.
    for (int k = 0; k < kContratos; ++k) {
        const int chave = Contrato(k);
        contrato->SetParam(0, chave);
        contrato->SetParam(1, QStringLiteral("C-%1").arg(chave));
        contrato->Execute();
        for (int i = 0; i < kItens; ++i) {
            const int chaveItem = Item(chave, i);
            item->SetParam(0, chaveItem);
            item->SetParam(1, chave);
            item->SetParam(2, i + 1);
            item->Execute();
            saida->SetParam(0, Saida(chaveItem));
            saida->SetParam(1, chave);
            saida->SetParam(2, kSaida);
            saida->Execute();
            for (int m = 0; m < kMaquinas; ++m) {
                const int chaveSaida = SaidaItem(chaveItem, m);
                const QString maquina = QString::number(chaveSaida);
                equipamento->SetParam(0, maquina);
                equipamento->Execute();
                saidaItem->SetParam(0, chaveSaida);
                saidaItem->SetParam(1, Saida(chaveItem));
                saidaItem->SetParam(2, maquina);
                // Machine 0 is marked 'E' and gets a return below; the other machines stay 'S'.
                saidaItem->SetParam(3, m == 0 ? QStringLiteral("E") : QStringLiteral("S"));
                saidaItem->SetParam(4, chaveItem);
                saidaItem->Execute();
                // The return reuses the exit line key for both the entry and its line, dated 10
                // days after the exit (March 11), with an entry reading of 150 against 100 at the
                // exit.
                if (m == 0) {
                    entrada->SetParam(0, chaveSaida);
                    entrada->SetParam(1, chave);
                    entrada->SetParam(2, kSaida.addDays(10));
                    entrada->Execute();
                    entradaItem->SetParam(0, chaveSaida);
                    entradaItem->SetParam(1, chaveSaida);
                    entradaItem->SetParam(2, maquina);
                    entradaItem->SetParam(3, chaveSaida);
                    entradaItem->Execute();
                } else if (m == 1) {
                    os->SetParam(0, chaveSaida);
                    os->SetParam(1, chave);
                    os->SetParam(2, maquina);
                    os->SetParam(3, kFaturamento.addDays(-1));
                    os->Execute();
                }
            }
        }
    }
    tx.Commit();
}

// The same reading and arithmetic with one prepared statement per kind: the
// total of the machine lines.
TKxDecimal Direto(TKxConnection& c)
{
    TKxTransacao tx(&c);
    const auto prepara = [&](const char* sql) {
        auto s = std::make_unique<TFbStatement>(c.Database(), *c.ActiveTransaction());
        s->Prepare(QString::fromLatin1(sql));
        return s;
    };
    // The filter matches the fields Cadastros writes (status 5, type 'C', company 1, billing 'O'),
    // so every inserted contract is read, in key order.
    auto contratos = prepara("SELECT PK_CONTRATOSERVICO, TIPOCALCULO FROM FATCONTRATOSERVICO WHERE "
                             "FK_STATUSCONTRATOSERVICO = 5 AND TIPOCONTRATOSERVICO = 'C' AND FK_EMPRESAS = 1 AND "
                             "TIPOFATURAMENTO = 'O' ORDER BY PK_CONTRATOSERVICO");
    auto itens = prepara("SELECT PK_CONTRATOSERVICOITEM, QTDEDIAS, FATOR, PRUNITARIOREAL, PORCENTAGEMDEVOLUCAO FROM "
                         "FATCONTRATOSERVICOITEM WHERE COBRAR = '1' AND FK_CONTRATOSERVICO = ?");
    auto saidas = prepara("SELECT SEI.PK_SAIDAEQUIPAMENTOITEM, SE.DATASAIDA, SE.DATAULTIMOFATURAMENTO, SEI.SITUACAO, "
                          "SEI.MOTIVO, SEI.QTDECONTROLESAIDA, SEI.QTDECONTROLEUSADO, SEI.QTDECONTROLEACUMULADO, "
                          "SEI.FK_EQUIPAMENTO FROM MANSAIDAEQUIPAMENTO SE JOIN MANSAIDAEQUIPAMENTOITEM SEI ON "
                          "(SEI.FK_SAIDAEQUIPAMENTO = SE.PK_SAIDAEQUIPAMENTO) WHERE SEI.FK_CONTRATOSERVICOITEM = ? "
                          "AND SE.DATASAIDA <= ?");
    auto leitura = prepara("SELECT MAX(QTDECONTROLE) FROM MANOS WHERE DATAFATURAMENTO IS NULL AND DATAFECHAMENTO <= "
                           "? AND FK_CONTRATOSERVICO = ? AND FK_EQUIPAMENTO = ?");
    auto retorno = prepara("SELECT EE.DATAENTRADA, EEI.SITUACAO, EEI.MOTIVO, EEI.QTDECONTROLEENTRADA, "
                           "EE.DATAFATURAMENTO FROM MANENTRADAEQUIPAMENTOITEM EEI JOIN MANENTRADAEQUIPAMENTO EE ON "
                           "(EE.PK_ENTRADAEQUIPAMENTO = EEI.FK_ENTRADAEQUIPAMENTO) WHERE EE.STATUS = '2' AND "
                           "EEI.FK_SAIDAEQUIPAMENTOITEM = ?");
    TKxDecimal total(0, 4);
    for (const auto& ct : KxBench::Linhas(*contratos)) {
        itens->SetParam(0, ct[0]);
        for (const auto& it : KxBench::Linhas(*itens)) {
            saidas->SetParam(0, it[0]);
            saidas->SetParam(1, kFaturamento);
            // The item's factor is read once and reused for every exit line of that item.
            const TKxDecimal fator = KxBench::AsDecimal(it[2]);
            for (const auto& s : KxBench::Linhas(*saidas)) {
                TPreFaturamentoEquipamentos::TMaquina m;
                m.TipoCalculo = ct[1].toString().trimmed();
                m.Dfat = kFaturamento;
                m.Dsai = s[1].toDate();
                m.Dult = s[2].toDate();
                m.MotivoSaida = s[4].toString().trimmed();
                m.Fator = fator;
                // Contract quantity is days times factor: 30 × 8 = 240, kept at 4 decimals.
                m.QtdeContrato = (TKxDecimal::FromInt(it[1].toLongLong()) * fator).Rescaled(4);
                m.PercDev = KxBench::AsDecimal(it[4]);
                m.Usado = KxBench::AsDecimal(s[6]);
                m.Acumulado = KxBench::AsDecimal(s[7]);
                // base is the exit reading plus what was already used; with the inserted rows it
                // is 100 + 0 = 100.
                const TKxDecimal base = KxBench::AsDecimal(s[5]) + m.Usado;
                leitura->SetParam(0, kFaturamento);
                leitura->SetParam(1, ct[0]);
                leitura->SetParam(2, s[8]);
                // MAX over the open service orders closed by the billing date gives the latest
                // reading for this contract and machine.
                const TKxDecimal os = KxBench::AsDecimal(KxBench::Valor(*leitura, 0));
                // A zero reading counts as no reading; for machine 1 the consumption is 400 − 100
                // = 300.
                m.ConsumoOS = os.IsZero() ? TKxDecimal(0, 4) : (os - base).Rescaled(4);
                retorno->SetParam(0, s[0]);
                const auto r = KxBench::Linhas(*retorno);
                // Only a machine with a return of status '2' gets R filled; the others keep R as
                // default-constructed.
                if (!r.isEmpty()) {
                    // The return date is the entry date only when the exit line is marked 'E';
                    // otherwise the billing date is used.
                    m.R.Data = s[3].toString().trimmed() == QLatin1String("E") ? r[0][0].toDate() : kFaturamento;
                    m.R.Situacao = r[0][1].toString().trimmed().left(1);
                    m.R.Motivo = r[0][2].toString().trimmed();
                    m.R.QtdeControleEntrada = KxBench::AsDecimal(r[0][3]);
                    m.R.DataFaturamento = r[0][4].toDate();
                }
                // For machine 0 this is 150 − 100 = 50.
                m.ConsumoEntrada = (m.R.QtdeControleEntrada - base).Rescaled(4);
                const auto q = TPreFaturamentoEquipamentos::CalculaMaquina(m);
                // Each line's price times quantity is rescaled to 4 decimals before it is added,
                // so rounding happens per line rather than once on the sum.
                total = total + (KxBench::AsDecimal(it[3]) * q.Quantidade).Rescaled(4);
            }
        }
    }
    tx.Commit();
    return total.Rescaled(4);
}

} // namespace

int main(int argc, char** argv)
{
    // main returns whatever KxRunPostingBench returns for this database file and lambda; the
    // lambda gets the connection and a timer and reports pass or fail through its
    // std::optional<bool>.
    return KxRunPostingBench(argc, argv, QStringLiteral("prefaturamento.fdb"), [](TKxConnection& c, QElapsedTimer& timer) {
        Cadastros(c);
        // The elapsed time of the passed timer is printed as the cost of building the database.
        std::printf("database created in %.1f s\n", timer.elapsed() / 1000.0);

        QElapsedTimer relogio;
        relogio.start();
        TPreFaturamentoEquipamentos pre;
        TPreFaturamentoEquipamentos::TFiltro filtro;
        filtro.Empresa = 1;
        filtro.TipoFaturamento = QStringLiteral("O");
        filtro.DataFaturamento = kFaturamento;
        const int contratos = pre.Processa(filtro);
        // Milliseconds per contract are nanoseconds / 1e6 / kContratos: 600 ms of processing over
        // 300 contracts gives 2.0 ms, printed below as 1000 / 2.0 = 500 contracts/s.
        const double nosso = relogio.nsecsElapsed() / 1e6 / kContratos;

        // Direto runs after Processa on the same rows and is timed the same way.
        relogio.restart();
        const TKxDecimal teto_ = Direto(c);
        const double teto = relogio.nsecsElapsed() / 1e6 / kContratos;

        TKxDecimal nossoTotal(0, 4);
        TKxClientDataSet* r = pre.Resumo();
        // Filtering is turned off so every summary row is summed, whatever filter the dataset
        // carries after Processa.
        r->SetFiltered(false);
        for (r->First(); !r->Eof(); r->Next())
            nossoTotal = nossoTotal + r->FieldByName(QStringLiteral("TotalItem"))->AsBCD();
        std::printf("contracts: %d of %d items, %d machines each; processed %d contracts, %d lines; total %s "
                    "(plain %s)\n",
                    kContratos, kItens, kMaquinas, contratos, pre.Itens()->RecordCount(),
                    qPrintable(nossoTotal.Rescaled(2).ToString()), qPrintable(teto_.Rescaled(2).ToString()));
        std::printf("pre-invoicing: %.1f contracts/s; plain statements: %.1f contracts/s; ratio %.2fx\n",
                    1000.0 / nosso, 1000.0 / teto, nosso / teto);
        // Agreement needs equal totals and every inserted contract processed.
        const bool concordam = nossoTotal == teto_ && contratos == kContratos;
        const bool ok = KxBenchResultado("prefaturamento", nosso, teto, "ms", TKxBenchMeta::Razao(3), concordam);
        // Passing needs the reported result and a ratio of at most 3: with the plain loop at 1.0
        // ms, 2.9 ms passes and 3.1 ms fails.
        return std::optional<bool>(ok && nosso <= 3 * teto);
    });
}
