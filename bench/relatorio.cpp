// Measures a stored report rendered from its processed group levels: 20,000
// orders of 500 clients, grouped by client, eight columns (the client's key,
// name and city on the client's line; the order's key, date, value, remark and
// series on its line) and the sum of the values after each client, on pages
// of 66 lines with a page header and footer. Twice: as HTML pages and as a PDF
// file. The ceilings take the same processed rows by a plain loop: the same
// page files written with the same page text, and the same texts placed on
// sheets by hand and written by GeraPDF. The renderers should stay within 3x.
#include "benchcomum.h"
#include "dcmetamanager.h"
#include "grbreak.h"
#include "grformula.h"
#include "grmetadata.h"
#include "grprocessor.h"
#include "grquery.h"
#include "grquerybreak.h"
#include "grquerylayout.h"
#include "grreportrender.h"
#include "grxmlreader.h"
#include "grxmlutil.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxfield.h"
#include "kxsql.h"
#include "relatoriodocumento.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QSaveFile>

#include <cstdio>
#include <memory>

namespace {

const int kPedidos = KxBench::Tamanho(20000, 300);
const int kClientes = KxBench::Tamanho(500, 10);
const int kCidades = 50;
const int kRodadas = KxBench::Tamanho(3, 1);
const int kLinhas = 66;
const int kColunas = 100;
const int kFimCorpo = 64;

// The tables are created with ExecuteImmediate before any transaction is opened. All rows for
// cities, clients and orders then go in under the one TKxTransacao and are committed together at
// the end.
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
    // City names are zero-padded to three digits, so the cities sort by name in the same order as
    // by key.
    for (int k = 1; k <= kCidades; ++k)
        kxsql::Exec(&c, QStringLiteral("INSERT INTO BRCIDADE VALUES (:K, :N)"),
                    {{QStringLiteral("K"), k}, {QStringLiteral("N"), QStringLiteral("CIDADE %1").arg(k, 3, 10, QLatin1Char('0'))}});
    // Client k gets city 1 + k % kCidades. For example, client 1 goes to city 2 and client 50 goes
    // back to city 1. The names are padded to four digits so that sorting by name matches sorting
    // by key.
    for (int k = 1; k <= kClientes; ++k)
        kxsql::Exec(&c, QStringLiteral("INSERT INTO BRCLIENTE VALUES (:K, :N, :C)"),
                    {{QStringLiteral("K"), k},
                     {QStringLiteral("N"), QStringLiteral("CLIENTE %1").arg(k, 4, 10, QLatin1Char('0'))},
                     {QStringLiteral("C"), 1 + k % kCidades}});
    // The statement runs on the connection's active transaction, which is the one `tx` opened. Its
    // rows therefore commit with the cities and clients.
    TFbStatement pedido(c.Database(), *c.ActiveTransaction());
    pedido.Prepare(QStringLiteral("INSERT INTO BRPEDIDO VALUES (?, ?, ?, ?, ?, ?)"));
    // Order k goes to client 1 + k % kClientes, so at full size each of the 500 clients gets
    // exactly 40 orders. Dates repeat every 365 orders and the series cycles through S0, S1, S2.
    for (int k = 1; k <= kPedidos; ++k) {
        pedido.SetParam(0, k);
        pedido.SetParam(1, 1 + k % kClientes);
        pedido.SetParam(2, QDate(2026, 1, 1).addDays(k % 365));
        // The raw amount is (k % 9973) * 7 + 100, passed with 2 to TKxDecimal. For example, k = 1
        // gives 107.
        pedido.SetParam(3, QVariant::fromValue(TKxDecimal(qint64(k % 9973) * 7 + 100, 2)));
        pedido.SetParam(4, QStringLiteral("PEDIDO %1").arg(k));
        pedido.SetParam(5, QStringLiteral("S%1").arg(k % 3));
        pedido.Execute();
    }
    tx.Commit();
}

// Writes a category-tree node "N_"+id whose column ID is "C_"+id. It returns the node's Childs
// entry, so a caller can nest further nodes under it, as the city node is nested under the client
// name.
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

// Writes one typed property at a dotted path below `parent`. The type defaults to "String".
void W(TGRXMLProp* parent, const char* path, const QString& value, const char* type = "String")
{
    grxml::Write(parent, QString::fromLatin1(path), value, QString::fromLatin1(type));
}

// A band becomes a TGRBreakBand only when a break ID is given; otherwise it is a plain TGRBand.
// Every band is one line high and kColunas wide. Controls is forced to exist so that Objeto can
// add under it.
TGRXMLProp* Banda(TGRXMLProp* bands, const QString& id, int type, const QString& link = {},
                  const QString& breakID = {})
{
    TGRXMLProp* band = grxml::Force(bands, id);
    W(band, "ClassName", breakID.isEmpty() ? QStringLiteral("TGRBand") : QStringLiteral("TGRBreakBand"));
    W(band, "Object_ID", id);
    W(band, "Lines", QStringLiteral("1"), "Integer");
    W(band, "Columns", QString::number(kColunas), "Integer");
    W(band, "BandType", QString::number(type), "Integer");
    W(band, "PrintOption", QStringLiteral("0"), "Integer");
    if (!link.isEmpty())
        W(band, "LinkBand", link);
    if (!breakID.isEmpty())
        W(band, "QueryBreakID", breakID);
    grxml::Force(band, QStringLiteral("Controls"));
    return band;
}

// Places a control at "Controls."+id in the band, on the band's first line, with a height of one
// line. The font is Arial 8 in colour 0, which matches the font the plain loops use.
TGRXMLProp* Objeto(TGRXMLProp* band, const QString& id, const char* className, int x, int w, const QString& text = {})
{
    TGRXMLProp* object = grxml::Force(band, QStringLiteral("Controls.") + id);
    W(object, "ClassName", QString::fromLatin1(className));
    W(object, "Object_ID", id);
    W(object, "X_Pos", QString::number(x), "Integer");
    W(object, "Y_Pos", QStringLiteral("1"), "Integer");
    W(object, "X_Size", QString::number(w), "Integer");
    W(object, "Y_Size", QStringLiteral("1"), "Integer");
    W(object, "Text", text);
    W(object, "Font.Name", QStringLiteral("Arial"));
    W(object, "Font.Size", QStringLiteral("8"), "Integer");
    W(object, "Font.Color", QStringLiteral("0"), "Color");
    return object;
}

// A column panel bound to a query data column. Passing `soma` sets Summarize, which is how the
// total line sums the order values.
void Coluna(TGRXMLProp* band, const QString& id, int x, int w, const QString& columnID, bool soma = false)
{
    TGRXMLProp* object = Objeto(band, id, "TGRQueryColumnPanel", x, w);
    W(object, "QueryColumnID", columnID);
    W(object, "Summarize", soma ? QStringLiteral("True") : QStringLiteral("False"), "Boolean");
    W(object, "SummaryMethod", QStringLiteral("0"), "Integer");
}

// Where each column's text goes on the line, in grid columns.
struct TPosicao {
    // Start column on the grid; widths in W are also in grid columns.
    int X;
    int W;
};
// The client line shows key, name and city. This order must match the three data columns added to
// break 0 and the Fields(0..2) read in Linhas.
const TPosicao kCliente[] = {{1, 8}, {10, 30}, {42, 20}};
// The order line shows key, date, value, remark and series. This is the same order as the five
// columns of break 2 and the five fields Linhas copies.
const TPosicao kPedido[] = {{4, 8}, {14, 12}, {28, 14}, {44, 30}, {76, 6}};
// The sum sits exactly under the order value column (kPedido[2]).
const TPosicao kSoma = {28, 14};

// The category over the orders, the stored query (ordered by client name and
// order, grouped by client) and its layout.
void CriaConsulta(TKxConnection& c, TGRMetaData& meta)
{
    TGRXMLReader reader;
    reader.SetCreateOnSeek(true);
    TGRXMLProp* root = reader.GetRoot();
    TGRXMLProp* nodes = grxml::Force(root, QStringLiteral("Tree.Nodes"));
    const QString pedido = QStringLiteral("BRPEDIDO");
    const QString cliente = QStringLiteral("||BRCLIENTE.PK_CLIENTE=BRPEDIDO.FK_CLIENTE");
    // Order columns need no relation string because BRPEDIDO is the category's own table.
    for (const char* col : {"PK_PEDIDO", "DATA", "VALOR", "OBS", "SERIE"})
        No(nodes, QString::fromLatin1(col), QString(), pedido, QString::fromLatin1(col));
    No(nodes, QStringLiteral("CLIPK"), cliente, QStringLiteral("BRCLIENTE"), QStringLiteral("PK_CLIENTE"));
    TGRXMLProp* sub = No(nodes, QStringLiteral("CLINOME"), cliente, QStringLiteral("BRCLIENTE"), QStringLiteral("NOME"));
    // The city node's relation chains city to client, then client to order. It is nested under the
    // client-name node.
    No(sub, QStringLiteral("CIDNOME"), QStringLiteral("||BRCIDADE.PK_CIDADE=BRCLIENTE.FK_CIDADE") + cliente,
       QStringLiteral("BRCIDADE"), QStringLiteral("NOME"));
    grxml::Write(root, QStringLiteral("Categorie_Table"), pedido);
    // The category XML is stored as GRCAT 'BENCH', which the query below loads by CatID.
    kxsql::Exec(&c, QStringLiteral("INSERT INTO GRCAT (PK_CAT, DESCRIP, DATA) VALUES ('BENCH', 'Pedidos', :D)"),
                {{QStringLiteral("D"), reader.GetXMLText()}});

    TGRQuery query;
    query.SetMetaData(&meta);
    query.CatID = QStringLiteral("BENCH");
    query.SetActive(true);
    TGRObjectChildList* colunas = query.Categorie()->Columns();
    // Looks up a category column by its "C_"+id column ID, the ID that No wrote.
    const auto col = [colunas](const char* id) {
        return ColumnInfoAt(colunas, colunas->IndexOfID(QStringLiteral("C_") + QLatin1String(id)));
    };
    // Rows are ordered by client name, then by order key. Grouping by client relies on this order.
    for (const char* id : {"CLINOME", "PK_PEDIDO"})
        query.Orders()->AddOrderColumn()->Column = col(id);
    // SyncBreaks builds the breaks from the orders, and every break is checked. Break 0 carries
    // the three client columns and break 2 the five order columns. Break 1 gets no columns here;
    // only its ID is used, to key the S1 band.
    query.SyncBreaks();
    for (int i = 0; i < query.Breaks()->Count(); ++i)
        query.Breaks()->Item(i)->Checked = true;
    for (const char* id : {"CLIPK", "CLINOME", "CIDNOME"})
        query.Breaks()->Item(0)->DataColumns()->AddColumn()->SetColumn(col(id));
    for (const char* id : {"PK_PEDIDO", "DATA", "VALOR", "OBS", "SERIE"})
        query.Breaks()->Item(2)->DataColumns()->AddColumn()->SetColumn(col(id));
    // Gives the ID of data column i of break `brk`, which is what a column panel binds to.
    const auto colID = [&](int brk, int i) { return query.Breaks()->Item(brk)->DataColumns()->Item(i)->GetID(); };

    TGRXMLReader layout;
    layout.SetCreateOnSeek(true);
    TGRXMLProp* master = grxml::Force(layout.GetRoot(), QStringLiteral("Master"));
    W(master, "Lines", QString::number(kLinhas), "Integer");
    W(master, "Columns", QString::number(kColunas), "Integer");
    W(master, "PaperType", QStringLiteral("1"), "Integer");
    W(master, "PageOrientation", QStringLiteral("0"), "Integer");
    W(master, "PrintArea.Left", QStringLiteral("1"), "Integer");
    W(master, "PrintArea.Top", QStringLiteral("1"), "Integer");
    W(master, "PrintArea.Right", QString::number(kColunas), "Integer");
    // The print area ends at kFimCorpo, which leaves the last lines of the page to the footer
    // band.
    W(master, "PrintArea.Bottom", QString::number(kFimCorpo), "Integer");
    TGRXMLProp* bands = grxml::Force(master, QStringLiteral("Bands"));
    Objeto(Banda(bands, QStringLiteral("PH"), 0), QStringLiteral("T"), "TGRReportLabelPanel", 1, 40,
           QStringLiteral("Pedidos por cliente"));
    // Band type 4 is bound to break 0 and prints the client's key, name and city once per client.
    TGRXMLProp* d1 = Banda(bands, QStringLiteral("D1"), 4, {}, query.Breaks()->Item(0)->GetID());
    for (int i = 0; i < 3; ++i)
        Coluna(d1, QStringLiteral("C%1").arg(i), kCliente[i].X, kCliente[i].W, colID(0, i));
    // Band type 5 is linked to D1 and keyed by break 1, but its panels show break 2's columns. It
    // prints one line per order.
    TGRXMLProp* s1 = Banda(bands, QStringLiteral("S1"), 5, QStringLiteral("D1"), query.Breaks()->Item(1)->GetID());
    for (int i = 0; i < 5; ++i)
        Coluna(s1, QStringLiteral("P%1").arg(i), kPedido[i].X, kPedido[i].W, colID(2, i));
    // Band type 6 is linked to S1 with no break. colID(2, 2) is VALOR, the third of the order
    // columns, and it is summed after each client's orders.
    TGRXMLProp* sm = Banda(bands, QStringLiteral("SM1"), 6, QStringLiteral("S1"));
    Objeto(sm, QStringLiteral("TT"), "TGRReportLabelPanel", 4, 8, QStringLiteral("Total"));
    Coluna(sm, QStringLiteral("SV"), kSoma.X, kSoma.W, colID(2, 2), true);
    Objeto(Banda(bands, QStringLiteral("PF"), 2), QStringLiteral("R"), "TGRReportLabelPanel", 1, 20,
           QStringLiteral("Rodapé"));
    // The layout is saved as BENCHL and attached to the query. The query is then stored as GRQUERY
    // 'BENCHQ', which the processor in main loads.
    meta.SaveLayout(QStringLiteral("BENCHL"), QStringLiteral("Principal"), layout.GetXMLText());
    query.Layouts()->AddLayout(QStringLiteral("BENCHL"));
    query.SetID(QStringLiteral("BENCHQ"));
    kxsql::Exec(&c, QStringLiteral("INSERT INTO GRQUERY (PK_QUERY, DESCRIP, FK_CAT, DATA) VALUES ('BENCHQ', 'Bench', "
                                   "'BENCH', :D)"),
                {{QStringLiteral("D"), query.SaveToXML()}});
}

// The processed rows as the plain loops read them: each client's texts and
// its orders' texts, in order.
struct TCliente {
    // The client's key, name and city as text, in kCliente order.
    QStringList Textos;
    // One list of five texts per order, in the order the last level's rows arrive.
    QVector<QStringList> Pedidos;
    // The running sum of the order values. Soma is its text, filled in once all levels are read.
    TKxDecimal Total;
    QString Soma;
};

// Collects each level's row dataset from the top level down. The top level gives one TCliente per
// row. Each lower row then finds its client through its parent's DUVO_ID, one level at a time.
QVector<TCliente> Linhas(TGRProcessor& processador)
{
    QVector<TKxClientDataSet*> niveis;
    for (TGRBreak* nivel = processador.Formula()->TopLevel(); nivel; nivel = nivel->Child())
        niveis << nivel->Rows();
    QVector<TCliente> clientes;
    QHash<qint64, int> porId;
    TKxClientDataSet* topo = niveis.first();
    for (topo->First(); !topo->Eof(); topo->Next()) {
        TCliente cliente;
        for (int i = 0; i < 3; ++i)
            cliente.Textos << topo->Fields(i)->AsString();
        // Maps each top-level DUVO_ID to that client's index in `clientes`.
        porId.insert(topo->FieldByName(QStringLiteral("DUVO_ID"))->AsLargeInt(), clientes.size());
        clientes << cliente;
    }
    // Every lower level's row belongs, through its parents, to one client.
    QHash<qint64, int> dono = porId;
    // `dono` maps the previous level's row IDs to client indexes. Every row is entered in
    // `proximo`, even with -1 when its parent is unknown, so the row's own children also resolve
    // to -1 and are skipped.
    for (int n = 1; n < niveis.size(); ++n) {
        TKxClientDataSet* nivel = niveis[n];
        QHash<qint64, int> proximo;
        // Field count less two, for the DUVO_ID and DUVO_PARENTID fields. Rows are copied only
        // when at least five fields remain.
        const int campos = nivel->FieldCount() - 2;
        TKxField* id = nivel->FieldByName(QStringLiteral("DUVO_ID"));
        TKxField* pai = nivel->FieldByName(QStringLiteral("DUVO_PARENTID"));
        for (nivel->First(); !nivel->Eof(); nivel->Next()) {
            const int c = dono.value(pai->AsLargeInt(), -1);
            proximo.insert(id->AsLargeInt(), c);
            // Only rows of the last level become orders; the middle levels only pass on ownership.
            if (n == niveis.size() - 1 && c >= 0 && campos >= 5) {
                QStringList textos;
                for (int i = 0; i < 5; ++i)
                    textos << nivel->Fields(i)->AsString();
                clientes[c].Pedidos << textos;
                // Field 2 is the value, the third order column. It is added to the client's total.
                clientes[c].Total = clientes[c].Total + nivel->Fields(2)->AsBCD();
            }
        }
        // The next level's parents are this level's rows, so the lookup is swapped rather than
        // merged.
        dono = proximo;
    }
    for (TCliente& cliente : clientes)
        cliente.Soma = cliente.Total.ToString();
    return clientes;
}

// Calls `linha(line, x, w, text)` for every text of every page and
// `pagina()` before each page, paging as the layout does; the page count.
template <typename Pagina, typename Linha>
int Pagina_(const QVector<TCliente>& clientes, Pagina pagina, Linha linha)
{
    int paginas = 0;
    // Starting past kFimCorpo forces the first ocupa to open page 1. With no clients, no page,
    // header or footer is emitted and 0 is returned.
    int atual = kFimCorpo + 1;
    const auto ocupa = [&](int n) {
        if (atual + n - 1 > kFimCorpo) {
            if (paginas > 0)
                linha(kLinhas, 1, 20, QStringLiteral("Rodapé"));
            pagina(++paginas);
            linha(1, 1, 40, QStringLiteral("Pedidos por cliente"));
            atual = 2;
        }
        const int l = atual;
        atual += n;
        return l;
    };
    // Each line is reserved on its own, so a client's header, orders and total may fall on
    // different pages.
    for (const TCliente& cliente : clientes) {
        int l = ocupa(1);
        for (int i = 0; i < 3; ++i)
            linha(l, kCliente[i].X, kCliente[i].W, cliente.Textos.at(i));
        for (const QStringList& p : cliente.Pedidos) {
            l = ocupa(1);
            for (int i = 0; i < 5; ++i)
                linha(l, kPedido[i].X, kPedido[i].W, p.at(i));
        }
        l = ocupa(1);
        linha(l, 4, 8, QStringLiteral("Total"));
        linha(l, kSoma.X, kSoma.W, cliente.Soma);
    }
    // Closes the last page with its footer.
    if (paginas > 0)
        linha(kLinhas, 1, 20, QStringLiteral("Rodapé"));
    return paginas;
}

// The same page text the HTML renderer writes, built by the plain loop.
int TetoHtml(const QVector<TCliente>& clientes, const QString& pasta)
{
    // Per-page head; %1 takes the page number. The file pattern and page count are left as
    // placeholders because the count is known only after every page has been built.
    static const QString kCabeca = QStringLiteral(
        "<SCRIPT Language=Javascript>\nvar GPageURL = \"###FILENAME###\";\nvar GPageNo = %1;\nvar GPageCount = "
        "###PAGECOUNT###;\n\nfunction GotoPage(APageNo) {\nlocation.href = "
        "GPageURL.replace(/{%PAGENO%}/,APageNo);\n}\n\nfunction NextPage() {\nif (GPageNo < GPageCount)\n{GotoPage(GPageNo "
        "+ 1);}\nelse\n{window.alert(\"Esta é a ultima página.\")}\n}\n\nfunction PrevPage() {\nif (GPageNo > "
        "1)\n{GotoPage(GPageNo - 1);}\nelse\n{window.alert(\"Esta é a primeira página.\")}\n}\n\n</SCRIPT>\n"
        "<HTML><HEAD>\n<STYLE TYPE=\"text/css\">\n<!--\nDIV {position:absolute}>\n-->\n</STYLE>\n</HEAD>\n<BODY>\n");
    QVector<QString> paginas;
    const int total = Pagina_(
        clientes, [&](int n) { paginas << kCabeca.arg(n); },
        [&](int l, int x, int w, const QString& texto) {
            paginas.last() += QStringLiteral("<DIV ALIGN=\"left\" STYLE=\"left:%1;top:%2;width:%3;font:normal normal 8pt "
                                             "'Arial';color:$000000\">")
                                  .arg(x * 11)
                                  .arg(l * 15)
                                  .arg(w * 11) +
                TGRHTMLReportRender::HtmlText(texto) + QStringLiteral("</DIV>\n");
        });
    // The pattern keeps {%PAGENO%} inside the page script so that GotoPage can substitute it. The
    // file name replaces it with p + 1, giving teto_1.html, teto_2.html and so on.
    const QString padrao = pasta + QStringLiteral("/teto_{%PAGENO%}.html");
    for (int p = 0; p < paginas.size(); ++p) {
        QString texto = paginas[p];
        texto.replace(QStringLiteral("###FILENAME###"), padrao);
        texto.replace(QStringLiteral("###PAGECOUNT###"), QString::number(total));
        texto += QStringLiteral("</BODY></HTML>\n");
        // QSaveFile writes each page to its final name only on commit. A failed open raises
        // EKxError, which main catches.
        QSaveFile file(QString(padrao).replace(QStringLiteral("{%PAGENO%}"), QString::number(p + 1)));
        if (!file.open(QIODevice::WriteOnly))
            throw EKxError(file.errorString());
        // Pages are encoded with the HTML renderer's own Windows-1252 conversion, so both writers
        // pay for the same encoding step.
        file.write(TGRHTMLReportRender::ToWindows1252(texto));
        file.commit();
    }
    return total;
}

// The same texts on A4 sheets in millimetres, written by GeraPDF.
int TetoPdf(const QVector<TCliente>& clientes, const QString& arquivo)
{
    TRelatorioDocumento documento;
    const double altura = 297.0 / kLinhas;
    const double largura = 210.0 / kColunas;
    QFont fonte(QStringLiteral("Arial"));
    fonte.setPointSizeF(8);
    const int total = Pagina_(
        clientes,
        [&](int) {
            TRelatorioFolha folha;
            folha.TamanhoMm = QSizeF(210, 297);
            folha.Layout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
            documento.Folhas << folha;
        },
        [&](int l, int x, int w, const QString& texto) {
            TRelatorioItem item;
            item.Tipo = TRelatorioItem::ItemTexto;
            // A text at column 28 with width 14 starts at 58.8 mm and is 29.4 mm wide.
            item.Retangulo = QRectF(x * largura, (l - 1) * altura, w * largura, altura);
            item.Texto = texto;
            item.Fonte = fonte;
            documento.Folhas.last().Itens << item;
        });
    // One GeraPDF call writes every sheet at the end, so the timing includes building the sheets
    // as well as writing the file.
    documento.GeraPDF(arquivo);
    return total;
}

} // namespace

int main(int argc, char** argv)
{
    KxBench::DrawOffScreen();
    QApplication app(argc, argv);
    KxBench::RegisterTypes();
    // The scripted sink takes any message box shown during the run.
    TKxScriptedMessageSink sink;
    TKxBenchFolder pasta;
    if (!pasta.isValid()) {
        std::fprintf(stderr, "no folder for the database\n");
        return 1;
    }
    try {
        TKxBenchDatabase banco(pasta, QStringLiteral("relatorio.fdb"));
        TKxConnection& c = banco.Connection();
        TKxConnection::LoadDatabaseIds();
        QElapsedTimer timer;
        // This timer covers only building the database and the stored query.
        timer.start();
        Cria(c);
        // The data dictionary and the report metadata run on the same connection that holds the
        // bench tables and the stored query.
        TDCMetaManager dicionario;
        dicionario.SetConnection(&c);
        dicionario.SetUseAppConnection(true);
        TGRMetaData meta(nullptr, &c);
        meta.SetMetaManager(&dicionario);
        CriaConsulta(c, meta);
        std::printf("database with %d orders of %d clients made in %.1f s\n", kPedidos, kClientes,
                    timer.elapsed() / 1000.0);

        // Activating the processor runs BENCHQ once, outside the timed rounds. Linhas reads its
        // levels, so both ceilings start from rows already processed, and the timed renders reuse
        // the same processor.
        TGRProcessor processador;
        processador.SetMetaData(&meta);
        processador.SetQueryID(QStringLiteral("BENCHQ"));
        processador.StopOnParams = false;
        processador.SetActive(true);
        const QVector<TCliente> clientes = Linhas(processador);
        int pedidos = 0;
        for (const TCliente& cliente : clientes)
            pedidos += cliente.Pedidos.size();
        QStringList niveis;
        // Prints each level's row count and field names, which shows which fields Linhas reads by
        // position.
        for (TGRBreak* nivel = processador.Formula()->TopLevel(); nivel; nivel = nivel->Child()) {
            QStringList campos;
            for (int i = 0; i < nivel->Rows()->FieldCount(); ++i)
                campos << nivel->Rows()->Fields(i)->FieldName();
            niveis << QStringLiteral("%1 rows (%2)").arg(nivel->Rows()->RecordCount()).arg(campos.join(QLatin1Char(',')));
        }
        std::printf("levels: %s\n", qPrintable(niveis.join(QStringLiteral("; "))));
        std::printf("processed: %lld clients, %d orders\n", (long long)clientes.size(), pedidos);

        TGRReportPrint print;
        print.Processor = &processador;
        print.OutPutMode = roNone;
        int paginas = 0;
        // The last page number reported. After the PDF run this is taken as the sheet count.
        print.OnPrintPage = [&](int page) { paginas = page; };
        // Sets the mode, hands over a single output path and returns the file list that Execute
        // leaves.
        const auto roda = [&](TGRReportPrintMode modo, const QString& nome) {
            print.PrintMode = modo;
            TGRReportRenderOutFiles files({pasta.filePath(nome)});
            print.Execute(files);
            return files;
        };

        QVector<double> html, htmlTeto, pdf, pdfTeto;
        int paginasHtml = 0, paginasTetoHtml = 0, paginasTetoPdf = 0;
        qint64 bytesPdf = 0;
        // Each round times the four writers in the same order and overwrites the previous round's
        // files.
        for (int r = 0; r < kRodadas; ++r) {
            timer.restart();
            // The page count is taken as the returned file list's size less one.
            paginasHtml = roda(pmHTML, QStringLiteral("rel.html")).size() - 1;
            html.append(timer.nsecsElapsed() / 1e9);
            timer.restart();
            paginasTetoHtml = TetoHtml(clientes, pasta.path());
            htmlTeto.append(timer.nsecsElapsed() / 1e9);
            timer.restart();
            roda(pmGraphic, QStringLiteral("rel.pdf"));
            pdf.append(timer.nsecsElapsed() / 1e9);
            // The size is read after the render returns and is outside the timing that was just
            // taken.
            bytesPdf = QFileInfo(pasta.filePath(QStringLiteral("rel.pdf"))).size();
            timer.restart();
            paginasTetoPdf = TetoPdf(clientes, pasta.filePath(QStringLiteral("teto.pdf")));
            pdfTeto.append(timer.nsecsElapsed() / 1e9);
        }
        // Medians of the rounds, in seconds; with one round each median is that round's time.
        const double a = KxBenchMedian(html);
        const double b = KxBenchMedian(htmlTeto);
        const double p = KxBenchMedian(pdf);
        const double q = KxBenchMedian(pdfTeto);
        std::printf("HTML: %d pages in %.3f s; plain writer of the same page text: %d pages in %.3f s (medians of %d)\n",
                    paginasHtml, a, paginasTetoHtml, b, kRodadas);
        std::printf("HTML ratio %.2fx, ceiling 3x: %s\n", a / b, a / b <= 3.0 ? "ok" : "MISSED");
        std::printf("PDF: %d sheets, %lld bytes in %.3f s; GeraPDF of a direct loop: %d sheets in %.3f s\n", paginas,
                    (long long)bytesPdf, p, paginasTetoPdf, q);
        std::printf("PDF ratio %.2fx, ceiling 3x: %s\n", p / q, p / q <= 3.0 ? "ok" : "MISSED");
        // The plain writers page the same rows by a simpler rule of their own
        // (a line wherever one is free), so their page counts are shown, not compared.
        KxBenchResultado("relatorio_html", a, b, "s", TKxBenchMeta::Razao(3), std::nullopt);
        KxBenchResultado("relatorio_pdf", p, q, "s", TKxBenchMeta::Razao(3), std::nullopt);
        // Clears the default connection before `banco` goes out of scope.
        TKxConnection::SetDefault(nullptr);
        // Exit code 0 needs both ratios at or under 3. A missed ratio gives 2, and an exception
        // gives 1.
        return a / b <= 3.0 && p / q <= 3.0 ? 0 : 2;
    } catch (const EKxError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
