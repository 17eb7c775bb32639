// Measures a stored report query run from its key to its filled group levels
// on a fresh database on the disk: 20,000 orders of 500 clients in 50 cities,
// grouped by city and by client, eight columns. The ceiling runs a plain
// prepared SELECT of the same rows and copies them by a plain loop into the
// same in-memory tables, with the same ids and parent ids. The processor
// should stay within 2x.
#include "benchcomum.h"
#include "dcmetamanager.h"
#include "fbstatement.h"
#include "grbreak.h"
#include "grformula.h"
#include "grmetadata.h"
#include "grprocessor.h"
#include "grquery.h"
#include "grxmlreader.h"
#include "grxmlutil.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"

#include <QElapsedTimer>
#include <QVector>

#include <cstdio>
#include <memory>

namespace {

// Each count comes from KxBench::Tamanho with a large and a small value. The modulo steps in Cria
// need kCidades and kClientes to be above zero. With 500 clients and 50 cities, each city gets 10
// clients, and each client gets 40 orders.
const int kPedidos = KxBench::Tamanho(20000, 200);
const int kClientes = KxBench::Tamanho(500, 20);
const int kCidades = KxBench::Tamanho(50, 5);
const int kRodadas = KxBench::Tamanho(5, 1);

// The tables are created by ExecuteImmediate before any transaction is opened. Every row is then
// written inside the one transaction opened at the next step, which is committed only after the
// last order.
void Cria(TKxConnection& c)
{
    for (const char* sql : {
             "CREATE TABLE BRCIDADE (PK_CIDADE BIGINT NOT NULL PRIMARY KEY, NOME VARCHAR(40))",
             "CREATE TABLE BRCLIENTE (PK_CLIENTE BIGINT NOT NULL PRIMARY KEY, NOME VARCHAR(40), "
             "FK_CIDADE BIGINT REFERENCES BRCIDADE (PK_CIDADE))",
             "CREATE TABLE BRPEDIDO (PK_PEDIDO BIGINT NOT NULL PRIMARY KEY, "
             "FK_CLIENTE BIGINT REFERENCES BRCLIENTE (PK_CLIENTE), DATA DATE, VALOR NUMERIC(15,2), OBS VARCHAR(60), "
             "SERIE VARCHAR(10))",
         })
        c.Database().ExecuteImmediate(QString::fromLatin1(sql));
    TKxTransacao tx(&c);
    // City names are zero-padded to three digits so that ordering by NOME follows the key: "CIDADE
    // 007" sorts before "CIDADE 010". Both the stored query and Teto order by this name, so the
    // padding holds their group order only up to 999 cities.
    for (int k = 1; k <= kCidades; ++k)
        kxsql::Exec(&c, QStringLiteral("INSERT INTO BRCIDADE VALUES (:K, :N)"),
                    {{QStringLiteral("K"), k}, {QStringLiteral("N"), QStringLiteral("CIDADE %1").arg(k, 3, 10, QLatin1Char('0'))}});
    // Client names are padded to four digits for the same ordering, which holds up to 9999
    // clients. The city key 1 + k % kCidades always falls in 1..kCidades, so it always names an
    // existing city. For example, client 50 of 50 cities goes to city 1 and client 49 to city 50.
    for (int k = 1; k <= kClientes; ++k)
        kxsql::Exec(&c, QStringLiteral("INSERT INTO BRCLIENTE VALUES (:K, :N, :C)"),
                    {{QStringLiteral("K"), k},
                     {QStringLiteral("N"), QStringLiteral("CLIENTE %1").arg(k, 4, 10, QLatin1Char('0'))},
                     {QStringLiteral("C"), 1 + k % kCidades}});
    // The order insert is prepared once and bound by position, in BRPEDIDO's column order, for
    // every row. It runs in the transaction opened above.
    TFbStatement pedido(c.Database(), *c.ActiveTransaction());
    pedido.Prepare(QStringLiteral("INSERT INTO BRPEDIDO VALUES (?, ?, ?, ?, ?, ?)"));
    for (int k = 1; k <= kPedidos; ++k) {
        pedido.SetParam(0, k);
        // Orders spread over the clients as 1 + k % kClientes: with 500 clients, order 500 goes to
        // client 1 and order 499 to client 500.
        pedido.SetParam(1, 1 + k % kClientes);
        pedido.SetParam(2, QDate(2026, 1, 1).addDays(k % 365));
        // The value is built as (k % 9973) * 7 + 100 at scale 2, matching NUMERIC(15,2). Order 1
        // gets 107, order 9973 gets 100.
        pedido.SetParam(3, QVariant::fromValue(TKxDecimal(qint64(k % 9973) * 7 + 100, 2)));
        pedido.SetParam(4, QStringLiteral("PEDIDO %1").arg(k));
        // The series cycles through S0, S1 and S2, and the date cycles through 365 days from the
        // first day of the year.
        pedido.SetParam(5, QStringLiteral("S%1").arg(k % 3));
        pedido.Execute();
    }
    tx.Commit();
}

// Writes one category tree node named N_<id>, whose column id is C_<id>. An empty relations string
// places the column on the category table itself. The node's Childs element is returned so that a
// caller can nest a node under it, as CIDNOME is nested under CLINOME.
TGRXMLProp* No(TGRXMLProp* parent, const QString& id, const QString& relations, const QString& table,
               const QString& column)
{
    TGRXMLProp* node = grxml::Force(parent, QStringLiteral("N_") + id);
    grxml::Write(node, QStringLiteral("ID"), QStringLiteral("N_") + id);
    grxml::Write(node, QStringLiteral("COLID"), QStringLiteral("C_") + id);
    grxml::Write(node, QStringLiteral("Relations"), relations);
    grxml::Write(node, QStringLiteral("TableName"), table);
    grxml::Write(node, QStringLiteral("ColumnName"), column);
    grxml::Write(node, QStringLiteral("Description"), QStringLiteral("_default"));
    return grxml::Force(node, QStringLiteral("Childs"));
}

// The category over the orders and the stored query: ordered by city, client
// and order, grouped by city and by client.
void CriaConsulta(TKxConnection& c, TGRMetaData& meta)
{
    TGRXMLReader reader;
    reader.SetCreateOnSeek(true);
    TGRXMLProp* root = reader.GetRoot();
    TGRXMLProp* nodes = grxml::Force(root, QStringLiteral("Tree.Nodes"));
    const QString pedido = QStringLiteral("BRPEDIDO");
    // This relation leads from the order table to its client. The city node prefixes the
    // city-to-client relation to it, giving the chain from order to client to city.
    const QString cliente = QStringLiteral("||BRCLIENTE.PK_CLIENTE=BRPEDIDO.FK_CLIENTE");
    No(nodes, QStringLiteral("PK"), QString(), pedido, QStringLiteral("PK_PEDIDO"));
    No(nodes, QStringLiteral("DATA"), QString(), pedido, QStringLiteral("DATA"));
    No(nodes, QStringLiteral("VALOR"), QString(), pedido, QStringLiteral("VALOR"));
    No(nodes, QStringLiteral("OBS"), QString(), pedido, QStringLiteral("OBS"));
    No(nodes, QStringLiteral("SERIE"), QString(), pedido, QStringLiteral("SERIE"));
    No(nodes, QStringLiteral("CLIPK"), cliente, QStringLiteral("BRCLIENTE"), QStringLiteral("PK_CLIENTE"));
    TGRXMLProp* sub = No(nodes, QStringLiteral("CLINOME"), cliente, QStringLiteral("BRCLIENTE"), QStringLiteral("NOME"));
    No(sub, QStringLiteral("CIDNOME"), QStringLiteral("||BRCIDADE.PK_CIDADE=BRCLIENTE.FK_CIDADE") + cliente,
       QStringLiteral("BRCIDADE"), QStringLiteral("NOME"));
    // The category is stored under key BENCH, the same key the query's CatID names below. The
    // insert must happen before SetActive, which loads the category.
    grxml::Write(root, QStringLiteral("Categorie_Table"), pedido);
    kxsql::Exec(&c, QStringLiteral("INSERT INTO GRCAT (PK_CAT, DESCRIP, DATA) VALUES ('BENCH', 'Pedidos', :D)"),
                {{QStringLiteral("D"), reader.GetXMLText()}});

    TGRQuery query;
    query.SetMetaData(&meta);
    query.CatID = QStringLiteral("BENCH");
    // CatID and the metadata are set before activation, because the category's Columns() below is
    // read from the activated query.
    query.SetActive(true);
    TGRObjectChildList* colunas = query.Categorie()->Columns();
    // Resolves a column by the C_ id that No wrote. A name with no node gives whatever IndexOfID
    // returns for a miss.
    const auto col = [colunas](const char* id) {
        return ColumnInfoAt(colunas, colunas->IndexOfID(QStringLiteral("C_") + QLatin1String(id)));
    };
    // City name, client name, then order key: the same order as Teto's ORDER BY, so both sides
    // produce their groups and rows in the same sequence.
    for (const char* id : {"CIDNOME", "CLINOME", "PK"})
        query.Orders()->AddOrderColumn()->Column = col(id);
    // The breaks are synced from the order columns before they are checked. Data columns are added
    // only afterwards, so the Item indexes below exist.
    query.SyncBreaks();
    for (int i = 0; i < query.Breaks()->Count(); ++i)
        query.Breaks()->Item(i)->Checked = true;
    const auto mostra = [&](int quebra, std::initializer_list<const char*> ids) {
        for (const char* id : ids)
            query.Breaks()->Item(quebra)->DataColumns()->AddColumn()->SetColumn(col(id));
    };
    // Break 0 shows the city name, break 1 the client key and name, and break 3 the five order
    // columns. Break 2 gets no data columns.
    mostra(0, {"CIDNOME"});
    mostra(1, {"CLIPK", "CLINOME"});
    mostra(3, {"PK", "DATA", "VALOR", "OBS", "SERIE"});
    // Saved under BENCHQ, the id the processor loads in main.
    query.SetID(QStringLiteral("BENCHQ"));
    kxsql::Exec(&c, QStringLiteral("INSERT INTO GRQUERY (PK_QUERY, DESCRIP, FK_CAT, DATA) VALUES ('BENCHQ', 'Bench', "
                                   "'BENCH', :D)"),
                {{QStringLiteral("D"), query.SaveToXML()}});
}

// Rows of every level, with their parents, in a comparable form.
QStringList Conteudo(const QVector<TKxClientDataSet*>& niveis)
{
    // For each level, a "#count" line is written, then one line per row with every field's text
    // joined by '|'. Comparing two such lists therefore checks row counts, row order and every
    // value, including the group ids and parent ids.
    QStringList linhas;
    for (TKxClientDataSet* nivel : niveis) {
        linhas << QStringLiteral("#%1").arg(nivel->RecordCount());
        for (nivel->First(); !nivel->Eof(); nivel->Next()) {
            QStringList valores;
            for (int i = 0; i < nivel->FieldCount(); ++i)
                valores << nivel->Fields(i)->AsString();
            linhas << valores.join(QLatin1Char('|'));
        }
    }
    return linhas;
}

// Walks from the top level through Child() until it returns null, collecting each level's Rows()
// table in order from top to bottom.
QVector<TKxClientDataSet*> Niveis(TGRProcessor& processador)
{
    QVector<TKxClientDataSet*> niveis;
    for (TGRBreak* nivel = processador.Formula()->TopLevel(); nivel; nivel = nivel->Child())
        niveis << nivel->Rows();
    return niveis;
}

// Turning the processor off first makes each call run the whole query again, even when it is
// already active.
void Processa(TGRProcessor& processador)
{
    processador.SetActive(false);
    processador.SetActive(true);
}

// The same rows by a plain prepared SELECT, copied into tables of the same
// fields, with the group ids and parent ids the levels give.
void Teto(TKxConnection& c, const QVector<TKxClientDataSet*>& modelos, std::vector<std::unique_ptr<TKxClientDataSet>>& tabelas)
{
    // Earlier tables are dropped, and one table is rebuilt per processor level with that level's
    // field definitions, so the fields line up for Conteudo.
    tabelas.clear();
    for (TKxClientDataSet* modelo : modelos) {
        auto tabela = std::make_unique<TKxClientDataSet>();
        tabela->FieldDefs() = modelo->FieldDefs();
        tabela->CreateDataSet();
        tabelas.push_back(std::move(tabela));
    }
    // Three levels are assumed, from top to bottom: cities, clients and orders.
    TKxClientDataSet* cidades = tabelas[0].get();
    TKxClientDataSet* clientes = tabelas[1].get();
    TKxClientDataSet* pedidos = tabelas[2].get();
    TKxTransacao tx(&c);
    TFbStatement s(c.Database(), *c.ActiveTransaction());
    s.Prepare(QStringLiteral("SELECT CI.NOME, CL.PK_CLIENTE, CL.NOME, P.PK_PEDIDO, P.DATA, P.VALOR, P.OBS, P.SERIE "
                             "FROM BRPEDIDO P LEFT JOIN BRCLIENTE CL ON (CL.PK_CLIENTE = P.FK_CLIENTE) "
                             "LEFT JOIN BRCIDADE CI ON (CI.PK_CIDADE = CL.FK_CIDADE) "
                             "ORDER BY CI.NOME, CL.NOME, P.PK_PEDIDO"));
    s.Execute();
    QString cidade;
    QString cliente;
    int idCidade = 0;
    int idCliente = 0;
    int idPedido = 0;
    // Ids are counted from 1 in fetch order on every level, which gives the same numbering as the
    // levels as long as both sides see the rows in the same order. The city level holds the name
    // and id, with no parent.
    while (s.Fetch()) {
        const QString c0 = s.Value(0).toString();
        const QString c2 = s.Value(2).toString();
        if (idCidade == 0 || c0 != cidade) {
            cidade = c0;
            cidades->Append();
            cidades->Fields(0)->SetValue(c0);
            cidades->Fields(1)->SetAsInteger(++idCidade);
            cidades->Post();
            // A new city always starts a new client group below it.
            cliente = QString(QChar(0));
        }
        // The group key is the city name joined to the client name. A client name repeated under a
        // different city therefore still opens a new group. For example, "CIDADE 001" with
        // "CLIENTE 0050" gives the key "CIDADE 001CLIENTE 0050".
        if (c0 + c2 != cliente) {
            cliente = c0 + c2;
            clientes->Append();
            // Client fields: key, name, own id, then the id of the city row just written.
            clientes->Fields(0)->SetValue(s.Value(1));
            clientes->Fields(1)->SetValue(c2);
            clientes->Fields(2)->SetAsInteger(++idCliente);
            clientes->Fields(3)->SetAsInteger(idCidade);
            clientes->Post();
        }
        // Order fields 0..4 take SELECT columns 3..7. Null values are not written, so those fields
        // stay empty.
        pedidos->Append();
        for (int i = 0; i < 5; ++i) {
            const QVariant valor = s.Value(3 + i);
            if (!valor.isNull())
                pedidos->Fields(i)->SetValue(valor);
        }
        // The order's own id and the id of the current client group fill the last two fields.
        pedidos->Fields(5)->SetAsInteger(++idPedido);
        pedidos->Fields(6)->SetAsInteger(idCliente);
        pedidos->Post();
    }
    s.CloseCursor();
    tx.Commit();
}

}  // namespace

int main(int argc, char** argv)
{
    TKxDiskBench bench(argc, argv);
    // A folder that is not ready ends the run with 1 before any database is made.
    if (!bench.FolderReady())
        return 1;
    try {
        TKxBenchDatabase banco(bench.Folder(), QStringLiteral("relatorio_processamento.fdb"));
        TKxConnection& c = banco.Connection();
        // Database ids are loaded after the connection exists and before any row is created.
        TKxConnection::LoadDatabaseIds();
        QElapsedTimer timer;
        // The time printed covers both filling the tables and storing the category and the query.
        timer.start();
        Cria(c);
        TDCMetaManager dicionario;
        dicionario.SetConnection(&c);
        dicionario.SetUseAppConnection(true);
        TGRMetaData meta(nullptr, &c);
        meta.SetMetaManager(&dicionario);
        CriaConsulta(c, meta);
        std::printf("database with %d orders of %d clients in %d cities made in %.1f s\n", kPedidos, kClientes,
                    kCidades, timer.elapsed() / 1000.0);

        TGRProcessor processador;
        processador.SetMetaData(&meta);
        processador.SetQueryID(QStringLiteral("BENCHQ"));
        // The first run builds the levels that Teto copies its fields from and that the check
        // compares against, and it also warms the caches.
        Processa(processador);
        std::vector<std::unique_ptr<TKxClientDataSet>> tabelas;
        Teto(c, Niveis(processador), tabelas);
        QVector<TKxClientDataSet*> teto;
        for (const auto& t : tabelas)
            teto << t.get();
        const QStringList nossos = Conteudo(Niveis(processador));
        const bool iguais = nossos == Conteudo(teto);
        std::printf("levels: %lld rows, same as the plain loop: %s\n", (long long)nossos.size(), iguais ? "yes" : "no");

        QVector<double> processo, direto;
        // Each round times the processor, then the ceiling. Teto takes its field definitions from
        // the levels that were just rebuilt.
        for (int r = 0; r < kRodadas; ++r) {
            timer.restart();
            Processa(processador);
            processo.append(timer.nsecsElapsed() / 1e9);
            timer.restart();
            Teto(c, Niveis(processador), tabelas);
            direto.append(timer.nsecsElapsed() / 1e9);
        }
        const double a = KxBenchMedian(processo);
        const double b = KxBenchMedian(direto);
        const double razao = a / b;
        std::printf("processor: %.3f s; plain SELECT and loop: %.3f s (medians of %d)\n", a, b, kRodadas);
        // The run passes when the processor's median time is at most twice the ceiling's median
        // time.
        const bool ok = razao <= 2.0;
        std::printf("ratio %.2fx, ceiling 2x: %s\n", razao, ok ? "ok" : "MISSED");
        // The shared reporter gets both medians and the equality check. If it returns false, the
        // exit code is 1, kept apart from 2, which marks a missed ratio.
        if (!KxBenchResultado("relatorio_processamento", a, b, "s", TKxBenchMeta::Razao(2), iguais))
            return 1;
        // The default connection is cleared before the database object goes out of scope.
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
