// Measures the EFD ICMS/IPI file of a month on a fresh database on the disk:
// 3,000 notes of five items (1,500 outgoing model 01, 1,500 incoming from a
// supplier, so every note gets its items), the inventory on. The ceiling, in
// the same run, runs the same statements, as many times and with the same
// values, through plain prepared statements in one read-only transaction,
// fetching every row, and writes the same bytes with a plain writer. Each
// side runs three times, alternating; the medians and their ratio are
// printed (aim: within 2x).
#include "benchcomum.h"
#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxconnection.h"
#include "kxcp1252.h"
#include "kxexception.h"
#include "kxsql.h"
#include "kxwaitsink.h"
#include "spedfiscalhandle.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Notes alternate in direction: odd keys are outgoing and even keys incoming, so each side gets
// half.
const int kNotas = KxBench::Tamanho(3000, 6);
constexpr int kItens = 5;
const int kProdutos = KxBench::Tamanho(300, 5);
const QDate kInicio(2016, 3, 1);
const QDate kFim(2016, 3, 31);

// Seeds fixed rows through kxsql::Exec, then products with stock rows and the notes with their
// items through prepared statements in one transaction, committed at the end.
void Cadastros(TKxConnection& connection)
{
    // Client 100 with address 1000 serves the outgoing notes and supplier 200 with address 2000
    // the incoming ones. The product rows below rely on unit UN, macro M1, classification 1 and
    // stock location 10, all created here.
    for (const char* sql : {
             "UPDATE ALLMUNICIPIO SET CODIBGE = '35-50308' WHERE PK_MUNICIPIO = 1",
             "UPDATE ALLEMPRESAS SET CNPJ = '11222333000181', IE = '110042490114', NOMEEMPRESA = 'Kova Comércio', "
             "FK_UF = 'SP', PERFILSPED = 'A', FK_ATIVIDADEEMPRESA = 1, FK_MUNICIPIO = 1 WHERE PK_EMPRESAS = 1",
             // The state's ICMS revenue code, which E116 needs when the month owes ICMS.
             "UPDATE ALLUF SET CODRECEITAICMS = '046-2' WHERE PK_UF = 'SP'",
             "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CPF, CLIENTE) VALUES (100, 'Cliente', '33000167000101', '1')",
             "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CPF, FORNECEDOR) VALUES (200, 'Fornecedor', '11444777000161', "
             "'1')",
             "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, COMERCIAL, FATURAMENTO, ENDDEFAULT, FK_UF, "
             "FK_MUNICIPIO, IE) VALUES (1000, 100, '1', '1', '1', 'SP', 1, '123')",
             "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, COMERCIAL, FATURAMENTO, ENDDEFAULT, FK_UF, "
             "FK_MUNICIPIO, IE) VALUES (2000, 200, '1', '1', '1', 'SP', 1, '456')",
             "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, SERIE) VALUES ('1', 'NF', '01', '1')",
             "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SERVICO, CONHECIMENTOTRANSPORTE, COMPLICMS, COMPLIPI, "
             "COMPLDESPESA, COMPLFRETE, DEVOLUCAO, DEMONSTRACAO, NOTAIMPORTACAO) "
             "VALUES (1, 'Venda', '0', '0', '0', '0', '0', '0', '0', '0', '0')",
             "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, FK_SITTRIBUTARIA) VALUES ('M1', 'TRIBUTADA', '000')",
             "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CLASSIFICACAO, DESCRICAO) VALUES (1, '84713019', 'NCM')",
             "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO) VALUES ('UN', 'Unidade') "
             "MATCHING (PK_UNIDADEFISICA)",
             "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS, COMPOESALDOFISICO, POSSEPRODUTO) "
             "VALUES (10, 'Loja', 1, '1', '0')",
         })
        kxsql::Exec(&connection, QString::fromUtf8(sql));

    // Every statement below runs in this one transaction, committed once after the last item.
    TFbDatabase& banco = connection.Database();
    TFbTransaction transacao(banco);
    TFbStatement produto(banco, transacao), local(banco, transacao), saldo(banco, transacao),
        imposto(banco, transacao), pedido(banco, transacao), nota(banco, transacao), saida(banco, transacao),
        entrada(banco, transacao), item(banco, transacao);
    // Each product also gets a row linking it to location 10 and a balance of 7 at that location
    // dated before the period, which gives the inventory something to list.
    produto.Prepare(QStringLiteral("INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEVENDA, "
                                   "FK_UNIDADEESTOQUE, GRUPOINVENTARIO, PRODUTOSERVICO, CST1DIGITO, FK_CLASFISCAL, "
                                   "PRECOCUSTO) VALUES (?, ?, 'UN', 'UN', 6, 'P', '0', 1, 2.5)"));
    local.Prepare(QStringLiteral("INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_LOCALESTOQUE, "
                                 "FK_EMPRESA) VALUES (?, ?, 10, 1)"));
    saldo.Prepare(QStringLiteral("INSERT INTO FATSALDOPRODUTO (PK_SALDOPRODUTO, FK_PRODUTO, FK_LOCALESTOQUE, DATA, "
                                 "SALDO) VALUES (?, ?, 10, '2016-01-10', 7)"));
    imposto.Prepare(QStringLiteral("INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO, BASEICMS, VLRICMS, "
                                   "VLRIPI, BASEIPI, VLRPIS, VLRCOFINS, BASESUBST, VLRSUBST) "
                                   "VALUES (?, ?, ?, 0, 0, 0, 0, 0, 0)"));
    pedido.Prepare(QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, "
                                  "FK_ENDCOMERCIAL, FK_PEDIDONOTAIMPOSTO, FK_OPERNOTA, TIPODOCUMENTO, TOTALGERAL, "
                                  "TOTALPRODUTO, TOTALSERVICO, PERCDESCONTO, VLRFRETE, TIPOFRETE) "
                                  "VALUES (?, 1, ?, ?, ?, ?, 1, ?, ?, ?, 0, 0, 0, '0')"));
    nota.Prepare(QStringLiteral("INSERT INTO NOTA (PK_PEDIDONOTA, FK_SERIENOTA, DATAEMISSAO) VALUES (?, '1', ?)"));
    saida.Prepare(QStringLiteral("INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS, DATASAIDA) "
                                 "VALUES (?, 2, ?)"));
    entrada.Prepare(QStringLiteral("INSERT INTO NOTAENTRADA (PK_PEDIDONOTA, FK_NOTAENTRADASTATUS, DATAENTRADA, "
                                   "EMISSAOPROPRIA) VALUES (?, 2, ?, '0')"));
    item.Prepare(QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, "
                                "FK_MACRO, FK_CFOP, FK_PEDIDONOTAIMPOSTO, NUMEROITEM, QUANTIDADE, TOTALBRUTO, "
                                "TOTALLIQUIDO, ALIQICMS, FK_CLASFISCAL, VALORCONTABIL) "
                                "VALUES (?, ?, ?, 'M1', ?, ?, ?, 2, ?, ?, ?, 1, ?)"));
    transacao.Start();
    for (int p = 1; p <= kProdutos; ++p) {
        const QString chave = QStringLiteral("P%1").arg(p, 5, 10, QLatin1Char('0'));
        produto.SetParam(0, chave);
        produto.SetParam(1, QStringLiteral("Produto número %1").arg(p));
        produto.Execute();
        local.SetParam(0, p);
        local.SetParam(1, chave);
        local.Execute();
        // Balance keys sit at 900000 + p, so each product's balance key is distinct.
        saldo.SetParam(0, 900000 + p);
        saldo.SetParam(1, chave);
        saldo.Execute();
    }
    // Item keys start above 100000 because each item's PEDIDONOTAIMPOSTO row shares its key space
    // with the note rows keyed 1 to kNotas. They stay apart only while kNotas is below 100001.
    int chaveItem = 100000;
    for (int n = 1; n <= kNotas; ++n) {
        const bool ehEntrada = n % 2 == 0;
        const QDate dia = kInicio.addDays(n % 31);
        // Note 5 gives 10500 cents per item and a total of 525.00, and the note's ICMS is 52500 *
        // 18 at scale 4.
        const qint64 unidades = 10000 + (n % 37) * 100;
        const TKxDecimal total(unidades * kItens, 2);
        imposto.SetParam(0, n);
        imposto.SetParam(1, QVariant::fromValue(total));
        imposto.SetParam(2, QVariant::fromValue(TKxDecimal(unidades * kItens * 18, 4)));
        imposto.Execute();
        pedido.SetParam(0, n);
        pedido.SetParam(1, ehEntrada ? 200 : 100);
        pedido.SetParam(2, QString::number(n));
        pedido.SetParam(3, ehEntrada ? 2000 : 1000);
        pedido.SetParam(4, n);
        // The document type follows direction, with "3" for incoming and "4" for outgoing, as the
        // values are written here.
        pedido.SetParam(5, ehEntrada ? QStringLiteral("3") : QStringLiteral("4"));
        pedido.SetParam(6, QVariant::fromValue(total));
        pedido.SetParam(7, QVariant::fromValue(total));
        pedido.Execute();
        nota.SetParam(0, n);
        nota.SetParam(1, dia);
        nota.Execute();
        // Both side statements take a key and a date in the same positions, so one reference
        // serves either direction.
        TFbStatement& lado = ehEntrada ? entrada : saida;
        lado.SetParam(0, n);
        lado.SetParam(1, dia);
        lado.Execute();
        for (int i = 1; i <= kItens; ++i) {
            ++chaveItem;
            // Items 2 and 4 take the interstate CFOP at rate 12 and the others rate 18, so each
            // note carries two CFOP-and-rate combinations.
            const bool interestadual = i % 2 == 0;
            const QString cfop = ehEntrada ? (interestadual ? QStringLiteral("2.102") : QStringLiteral("1.102"))
                                           : (interestadual ? QStringLiteral("6.102") : QStringLiteral("5.102"));
            const int aliq = interestadual ? 12 : 18;
            const TKxDecimal valor(unidades, 2);
            imposto.SetParam(0, chaveItem);
            imposto.SetParam(1, QVariant::fromValue(valor));
            imposto.SetParam(2, QVariant::fromValue(TKxDecimal(unidades * aliq, 4)));
            imposto.Execute();
            item.SetParam(0, chaveItem);
            item.SetParam(1, n);
            // Products cycle as 1 + (n * kItens + i) % kProdutos. With 300 products, note 2, item
            // 3 gives 1 + 13 = 14, so "P00014".
            item.SetParam(2, QStringLiteral("P%1").arg(1 + (n * kItens + i) % kProdutos, 5, 10, QLatin1Char('0')));
            item.SetParam(3, cfop);
            item.SetParam(4, chaveItem);
            item.SetParam(5, i);
            // The quantity is fixed at 2 in the SQL; the gross, net and accounting values all
            // equal the item's value.
            item.SetParam(6, QVariant::fromValue(valor));
            item.SetParam(7, QVariant::fromValue(valor));
            item.SetParam(8, QVariant::fromValue(TKxDecimal(aliq, 0)));
            item.SetParam(9, QVariant::fromValue(valor));
            item.Execute();
        }
    }
    transacao.Commit();
}

// The same statements with the same values through plain prepared statements
// in one read-only transaction, then the same bytes through a plain writer.
double Teto(TKxConnection& connection, const QVector<TSqlComando>& comandos, const QStringList& linhas,
            const QString& caminho)
{
    // The timer covers the replay, the encoding and the file write together.
    QElapsedTimer timer;
    timer.start();
    TFbDatabase& banco = connection.Database();
    TFbTransaction transacao(banco);
    transacao.Start(true);
    // Statements are cached by their SQL text, so a text that repeats reuses one prepared
    // statement and its list of parameter names.
    QHash<QString, std::shared_ptr<TFbStatement>> preparados;
    QHash<QString, QStringList> nomes;
    qint64 linhasLidas = 0;
    for (const TSqlComando& c : comandos) {
        auto it = preparados.find(c.Sql);
        if (it == preparados.end()) {
            QStringList n;
            // FbReplaceNamedParams gives positional SQL and the names in order. The names are
            // stored under the same text as the statement so that later repeats can bind by them.
            const QString texto = FbReplaceNamedParams(c.Sql, &n);
            auto st = std::make_shared<TFbStatement>(banco, transacao);
            st->Prepare(texto);
            nomes.insert(c.Sql, n);
            it = preparados.insert(c.Sql, st);
        }
        TFbStatement& st = *it.value();
        const QStringList& n = nomes[c.Sql];
        // Each position is bound with the value stored under its name, so the values are the ones
        // the handle recorded.
        for (int i = 0; i < n.size(); ++i)
            st.SetParam(i, c.Params.value(n[i]));
        st.Execute();
        QVector<QVariant> linha;
        // Every row is fetched and taken out, so the cost of converting rows is counted like the
        // handle's reads.
        while (st.Fetch()) {
            st.TakeRow(linha);
            ++linhasLidas;
        }
        // The cursor is closed before the next command can execute the same cached statement
        // again.
        st.CloseCursor();
    }
    // The statements are dropped before the commit, while the transaction is still open.
    preparados.clear();
    transacao.Commit();
    QByteArray saida;
    // The handle's own lines are encoded to CP1252 with CR LF endings, so the ceiling writes the
    // same bytes without building them itself.
    for (const QString& l : linhas) {
        saida += KxCp1252Encode(l);
        saida += "\r\n";
    }
    QFile f(caminho);
    // A failed open or a short write returns -1, which Mede reports as a failure.
    if (!f.open(QIODevice::WriteOnly) || f.write(saida) != saida.size())
        return -1;
    f.close();
    return linhasLidas >= 0 ? timer.nsecsElapsed() / 1e9 : -1;
}

int Mede(TKxDiskBench& bench, TKxConnection& connection)
{
    QElapsedTimer timer;
    // A silent wait sink is installed for the rounds; the previous one is restored after them.
    const TKxWaitSink anterior = KxSetWaitSink({[](const QString&, int) {}, [] {}, [] {}});
    std::vector<double> arquivoTempos, tetoTempos;
    QVector<TSqlComando> comandos;
    QStringList linhas;
    // Each round runs the handle and then the ceiling, so warm-up effects fall on both sides
    // alike.
    for (int rodada = 0; rodada < KxBench::Tamanho(3, 1); ++rodada) {
        TSpedFiscalParametros p;
        p.Empresa = 1;
        p.DataInicial = kInicio;
        p.DataFinal = kFim;
        p.ArquivoDestino = bench.Folder().filePath(QStringLiteral("sped.txt"));
        p.ContaContabil = QStringLiteral("1.1.04");
        p.GeraInventario = true;
        // A fresh handle each round, so no state from one run carries into the next.
        TSpedFiscalHandle handle;
        // Cleared before each run so that the ceiling replays only this round's statements.
        comandos.clear();
        // Records every statement the handle runs, in order and with its values, for the ceiling
        // to replay.
        handle.AoConsultar = [&](const TSqlComando& c) { comandos << c; };
        QString resultado;
        timer.restart();
        // Only the handle's own run is timed here; the ceiling keeps its own timer.
        handle.GerarArquivo(p, resultado);
        arquivoTempos.push_back(timer.nsecsElapsed() / 1e9);
        // The ceiling is given this round's lines and statements, so both sides work from the same
        // run.
        linhas = handle.Linhas();
        const double t = Teto(connection, comandos, linhas, bench.Folder().filePath(QStringLiteral("teto.txt")));
        if (t < 0) {
            std::fprintf(stderr, "the ceiling could not write its file\n");
            return 1;
        }
        tetoTempos.push_back(t);
    }
    KxSetWaitSink(anterior);
    const double arquivoS = KxBenchMedian(arquivoTempos);
    const double tetoS = KxBenchMedian(tetoTempos);
    // The line and statement counts printed come from the last round.
    std::printf("SPED Fiscal of %d notes of %d items: %.3f s (median of 3; first %.3f s; %lld lines, %lld "
                "statements)\n",
                kNotas, kItens, arquivoS, arquivoTempos.front(), qlonglong(linhas.size()), qlonglong(comandos.size()));
    std::printf("ceiling (same statements prepared, one read-only transaction, plain writer): %.3f s (median of 3; "
                "first %.3f s)\n",
                tetoS, tetoTempos.front());
    std::printf("ratio: %.2fx (goal 2x)\n", arquivoS / tetoS);
    // The ceiling replays our statements and writes our file: no result of its own to compare.
    KxBenchResultado("sped_fiscal", arquivoS, tetoS, "s", TKxBenchMeta::Razao(2), std::nullopt);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Passes the database file name, the seeding function and the measuring function to
    // KxRunDiskBench, and returns what it returns.
    return KxRunDiskBench(argc, argv, QStringLiteral("sped_fiscal.fdb"), Cadastros, Mede);
}
