// Stored report queries: their columns from the catalogue when the dictionary
// has none, their XML both ways, and the SELECT they build, every value bound.
#include "grconsulta_fixture.h"

#include "dccolumn.h"
#include "dcrelation.h"
#include "dctable.h"
#include "geradorrelatorio.h"
#include "grfunctionsource.h"
#include "grnodeinfo.h"
#include "grobjecttree.h"
#include "grquerysql.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxvalues.h"

#include <QDate>

namespace {

using ColunaPtr = std::unique_ptr<TGRMetaColumnInfo>;

// Without a dictionary entry, the column is built from the database catalogue. Lookups ignore case
// and surrounding spaces, the table name comes back upper-cased, the description is the column
// name, and the REFERENCES clause makes FK_CLIENTE a foreign key. Display width is the text length
// for OBS (VARCHAR(60)) and 14 for the other kinds.
TEST_F(RelConsultaTest, ColunasDoCatalogoQuandoODicionarioNaoTemATabela)
{
    struct Caso {
        const char* Tabela;
        const char* Coluna;
        TGRColumnKind Tipo;
        int Largura;
        bool PK;
        bool FK;
    };
    const Caso casos[] = {
        {"RELPEDIDO", "PK_PEDIDO", ckInteger, 14, true, false},
        {"relpedido", " fk_cliente ", ckInteger, 14, false, true},
        {"RELPEDIDO", "DATA", ckDate, 14, false, false},
        {"RELPEDIDO", "VALOR", ckDecimal, 14, false, false},
        {"RELPEDIDO", "OBS", ckText, 60, false, false},
        {"GRCAT", "DATA", ckMemo, 14, false, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.Tabela) + "." + caso.Coluna);
        // The test owns each column FindColumn returns and frees it through ColunaPtr.
        ColunaPtr coluna(m_meta.FindColumn(QString::fromLatin1(caso.Tabela), QString::fromLatin1(caso.Coluna)));
        ASSERT_TRUE(coluna);
        EXPECT_EQ(coluna->ColumnKind(), caso.Tipo);
        EXPECT_EQ(coluna->DisplayWidth(), caso.Largura);
        EXPECT_EQ(coluna->IsPK(), caso.PK);
        EXPECT_EQ(coluna->IsFK(), caso.FK);
        EXPECT_EQ(coluna->TableName(), QString::fromLatin1(caso.Tabela).toUpper());
        EXPECT_EQ(coluna->Description(), coluna->ColumnName());
    }
    ColunaPtr fk(m_meta.FindColumn(QStringLiteral("RELPEDIDO"), QStringLiteral("FK_CLIENTE")));
    ASSERT_TRUE(fk->ForeignKey());
    EXPECT_EQ(fk->ForeignKey()->Referenced_Table, QStringLiteral("RELCLIENTE"));
    EXPECT_EQ(fk->ForeignKey()->Referenced_Column, QStringLiteral("PK_CLIENTE"));

    // An unknown table or column gives nullptr. LoadTableColumns reports failure for an unknown
    // table and, for RELCIDADE given with spaces around it, fills both of its columns.
    EXPECT_EQ(m_meta.FindColumn(QStringLiteral("NAOHA"), QStringLiteral("X")), nullptr);
    EXPECT_EQ(m_meta.FindColumn(QStringLiteral("RELPEDIDO"), QStringLiteral("NAOHA")), nullptr);
    TGRMetaColumnInfoList lista;
    EXPECT_FALSE(m_meta.LoadTableColumns(&lista, QStringLiteral("NAOHA")));
    EXPECT_TRUE(m_meta.LoadTableColumns(&lista, QStringLiteral(" RELCIDADE ")));
    EXPECT_EQ(lista.Count(), 2);
    lista.ReleaseAll();
}

// A table saved in the dictionary replaces the catalogue wholly: its description wins, and
// PK_CIDADE, absent from the saved definition, is not found even though the database has it.
TEST_F(RelConsultaTest, TabelaGuardadaNoDicionarioVenceOCatalogo)
{
    TDCTable tabela;
    tabela.TableName = QStringLiteral("RELCIDADE");
    TDCColumn* nome = tabela.Columns()->AddItem();
    nome->ColumnName = QStringLiteral("NOME");
    nome->Domain = QStringLiteral("VARCHAR");
    nome->Length = 40;
    nome->Description = QStringLiteral("Nome da cidade");
    m_manager.SaveObject(otTable, QStringLiteral("RELCIDADE"), tabela.SaveToXML(), 0, 0);

    ColunaPtr coluna(m_meta.FindColumn(QStringLiteral("RELCIDADE"), QStringLiteral("NOME")));
    ASSERT_TRUE(coluna);
    EXPECT_EQ(coluna->Description(), QStringLiteral("Nome da cidade"));
    EXPECT_EQ(m_meta.FindColumn(QStringLiteral("RELCIDADE"), QStringLiteral("PK_CIDADE")), nullptr);
}

// Function names are stored upper-cased, so saving Dobro after dobro replaces the code instead of
// adding a second entry. Reactivating reloads the list from the database, and DeleteFunction
// matches case-insensitively and removes the row from GRFUNCTIONS.
TEST_F(RelConsultaTest, FuncoesGuardadasCarregadasEApagadas)
{
    m_meta.SetActive(true);
    ASSERT_TRUE(m_meta.Active());
    EXPECT_EQ(m_meta.FunctionSources()->Count(), 0);
    m_meta.SaveFunction(QStringLiteral("dobro"), QStringLiteral("Result := X * 2;"));
    m_meta.SaveFunction(QStringLiteral("Dobro"), QStringLiteral("Result := X + X;"));
    m_meta.SetActive(false);
    m_meta.SetActive(true);
    ASSERT_EQ(m_meta.FunctionSources()->Count(), 1);
    EXPECT_EQ(m_meta.FunctionSources()->Item(0)->Name, QStringLiteral("DOBRO"));
    EXPECT_EQ(m_meta.FunctionSources()->Item(0)->Code, QStringLiteral("Result := X + X;"));
    m_meta.DeleteFunction(QStringLiteral("dobro"));
    EXPECT_EQ(m_meta.FunctionSources()->Count(), 0);
    EXPECT_TRUE(kxsql::Select(m_db.Connection(), QStringLiteral("SELECT * FROM GRFUNCTIONS")).isEmpty());
}

TEST_F(RelConsultaTest, ConsultasDoGrupoComTextoLigado)
{
    // A query belongs to a group through its category (Q1 via CAT1, set to G1) or through its own
    // FK_GRP (Q2 in G2). The search text matches part of the group description: END finds VENDAS,
    // O'B finds the group whose name holds a quote, and text shaped like a SQL condition finds
    // nothing.
    m_db.Execute({QStringLiteral("INSERT INTO GRGRP VALUES ('G1', 'VENDAS')"),
                  QStringLiteral("INSERT INTO GRGRP VALUES ('G2', 'O''BRIEN')"),
                  QStringLiteral("UPDATE GRCAT SET FK_GRP = 'G1'"),
                  QStringLiteral("INSERT INTO GRQUERY (PK_QUERY, DESCRIP, FK_CAT) VALUES ('Q1', 'Pela categoria', 'CAT1')"),
                  QStringLiteral("INSERT INTO GRQUERY (PK_QUERY, DESCRIP, FK_GRP) VALUES ('Q2', 'Direto no grupo', 'G2')")});
    TKxDataSet dados;
    // IDs are trimmed and sorted, so the check depends neither on padding nor on row order.
    auto ids = [&dados] {
        QStringList lista;
        for (dados.First(); !dados.Eof(); dados.Next())
            lista << dados.FieldByName(QStringLiteral("ID"))->AsString().trimmed();
        lista.sort();
        return lista;
    };
    m_meta.OpenGroupQueries(&dados, QStringLiteral("END"));
    EXPECT_EQ(ids(), QStringList({"Q1"}));
    m_meta.OpenGroupQueries(&dados, QStringLiteral("O'B"));
    EXPECT_EQ(ids(), QStringList({"Q2"}));
    m_meta.OpenGroupQueries(&dados, QStringLiteral("%' OR 1=1 --"));
    EXPECT_EQ(ids(), QStringList());
}

// The register screens' report menu reads the same reports of a group.
TEST_F(RelConsultaTest, ConsultasDoGrupoPelaChaveIguaisAsDoMenuDasTelas)
{
    // Q3 has its own group G1 while its category sits in G2, Q4 reaches G2 only through CAT2, and
    // Q5 has no group. The quoted key in the loop must give the same rows through both readers.
    m_db.Execute({QStringLiteral("INSERT INTO GRGRP VALUES ('G1', 'VENDAS')"),
                  QStringLiteral("INSERT INTO GRGRP VALUES ('G2', 'COMPRAS')"),
                  QStringLiteral("INSERT INTO GRCAT (PK_CAT, DESCRIP, FK_GRP) VALUES ('CAT2', 'Outra', 'G2')"),
                  QStringLiteral("UPDATE GRCAT SET FK_GRP = 'G1' WHERE PK_CAT = 'CAT1'"),
                  QStringLiteral("INSERT INTO GRQUERY (PK_QUERY, DESCRIP, FK_CAT) VALUES ('Q1', 'Pela categoria', 'CAT1')"),
                  QStringLiteral("INSERT INTO GRQUERY (PK_QUERY, DESCRIP, FK_GRP) VALUES ('Q2', 'Direto', 'G1')"),
                  QStringLiteral("INSERT INTO GRQUERY (PK_QUERY, DESCRIP, FK_CAT, FK_GRP) VALUES ('Q3', 'As duas', 'CAT2', 'G1')"),
                  QStringLiteral("INSERT INTO GRQUERY (PK_QUERY, DESCRIP, FK_CAT) VALUES ('Q4', 'Outro grupo', 'CAT2')"),
                  QStringLiteral("INSERT INTO GRQUERY (PK_QUERY, DESCRIP) VALUES ('Q5', 'Solta')")});
    auto linhas = [](TKxDataSet& dados) {
        QStringList lista;
        for (dados.First(); !dados.Eof(); dados.Next())
            lista << dados.FieldByName(QStringLiteral("ID"))->AsString().trimmed() + QLatin1Char('=') +
                         dados.FieldByName(QStringLiteral("DESCRIP"))->AsString();
        lista.sort();
        return lista;
    };
    for (const QString& grupo : {QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("' OR '1'='1")}) {
        SCOPED_TRACE(grupo.toStdString());
        TKxDataSet meta;
        // The metadata's reader and the menu's reader must list the same ID=DESCRIP pairs for each
        // key.
        m_meta.OpenGroupQueriesByKey(&meta, grupo);
        auto menu = TGeradorRelatorio::GroupQueries(grupo, m_db.Connection());
        EXPECT_EQ(linhas(meta), linhas(*menu));
    }
    TKxDataSet dados;
    m_meta.OpenGroupQueriesByKey(&dados, QStringLiteral("G1"));
    // For G1, a query's own group counts as well as its category's: Q3 is listed although CAT2 is
    // in G2.
    EXPECT_EQ(linhas(dados), QStringList({"Q1=Pela categoria", "Q2=Direto", "Q3=As duas"}));
}

TEST_F(RelConsultaTest, CategoriaCarregaNosComDescricaoEPerdidosSobem)
{
    // Nine columns load: six on the master, plus CLINOME, CIDNOME and ENTREGA. PERDIDO names a
    // column the database lacks and is dropped.
    auto query = NovaConsulta();
    TGRCategorie* categoria = query->Categorie();
    EXPECT_EQ(categoria->CategorieTable, QStringLiteral("RELPEDIDO"));
    EXPECT_EQ(categoria->Description, QStringLiteral("Pedidos"));
    EXPECT_EQ(categoria->Columns()->Count(), 9);
    // Child 0 of the tree is the root, captioned by Tree.Description.
    TGRObjectTree* raiz = categoria->Tree()->GetChild(0);
    ASSERT_TRUE(raiz);
    EXPECT_EQ(raiz->Caption(), QStringLiteral("Pedidos"));
    QStringList legendas;
    for (int i = 0; i < raiz->ChildCount(); ++i)
        legendas << raiz->GetChild(i)->Caption();
    // "_default" shows the column's own description; the lost column's
    // sub-node hangs on the root.
    EXPECT_EQ(legendas, QStringList({"Pedido", "DATA", "Valor", "OBS", "G1", "G2", "Cliente", "Cidade de entrega"}));
    // CIDNOME stays under the Cliente node, and its relation path is kept as written.
    EXPECT_EQ(raiz->GetChild(6)->GetChild(0)->Caption(), QStringLiteral("Cidade"));
    EXPECT_EQ(Col(*query, QStringLiteral("CIDNOME"))->NodeInfo()->Relations, QLatin1String(kCidade));
    EXPECT_EQ(Col(*query, QStringLiteral("PERDIDO")), nullptr);

    // Saved, the category gives back the same text.
    const QString salvo = categoria->SaveToXML();
    // The saved text keeps _default rather than the resolved caption, and a fresh category loaded
    // from it and activated saves back the same text.
    EXPECT_TRUE(salvo.contains(QStringLiteral("_default")));
    TGRCategorie outra;
    outra.MetaData = &m_meta;
    outra.Description = categoria->Description;
    outra.SetXMLText(salvo);
    outra.SetActive(true);
    EXPECT_EQ(outra.SaveToXML().toStdString(), salvo.toStdString());
}

// Query texts as stored, each loaded and saved again.
TEST_F(RelConsultaTest, XMLDaConsultaIdaEVolta)
{
    // Two orders give three breaks. Break 0 is checked by hand besides the final one, so two are
    // checked. Break 2 gets three catalogue columns and a calculated one at index 3, which with
    // CLINOME makes five query columns. L2 is marked deleted and is expected not to come back.
    auto base = NovaConsulta();
    base->Name = QStringLiteral("Pedidos por cliente");
    base->WorkFlowID = 7;
    Ordena(*base, {"CLINOME", "DATA"});
    base->Orders()->Item(1)->Order = 1;
    base->Breaks()->Item(0)->Checked = true;
    Mostra(*base, 0, {"CLINOME"});
    Mostra(*base, 2, {"PK", "VALOR", "CIDNOME"});
    TGRQueryColumn* calculada = base->Breaks()->Item(2)->DataColumns()->AddColumn();
    calculada->MakeCalculated(QStringLiteral("@:C_VALOR:Valor*2"), QStringLiteral("Dobro"));
    // A parameter of type 1, a range, on DATA; it reads back as 01/05/2020 a 31/05/2020.
    TGRQueryParam* param = Parametro(base->Params(), Col(*base, QStringLiteral("DATA")), 1, {"01/05/2020", "31/05/2020"});
    param->Caption = QStringLiteral("Período");
    param->CheckNullValues = true;
    param->CondictionType = 2;
    param->DescCols()->Add(m_meta.FindColumn(QStringLiteral("RELCLIENTE"), QStringLiteral("NOME")));
    base->Layouts()->AddLayout(QStringLiteral("L1"))->Description = QStringLiteral("Retrato");
    TGRQueryXMLLayoutBuf* apagado = base->Layouts()->AddLayout(QStringLiteral("L2"));
    apagado->Deleted = true;
    base->Layouts()->AddLayout(QStringLiteral("L3"))->Default = true;
    const QString texto = base->SaveToXML();

    // Each case edits the saved text before loading it into a fresh query, then checks what
    // survives.
    struct Caso {
        const char* Nome;
        std::function<QString(QString)> Muda;
        std::function<void(TGRQuery&)> Confere;
    };
    const Caso casos[] = {
        {"como salvo", [](QString t) { return t; },
         [&](TGRQuery& q) {
             EXPECT_EQ(q.Name, QStringLiteral("Pedidos por cliente"));
             EXPECT_EQ(q.WorkFlowID, 7);
             EXPECT_EQ(q.QueryID(), base->QueryID());
             ASSERT_EQ(q.Breaks()->Count(), 3);
             EXPECT_EQ(q.Breaks()->CheckedCount(), 2);
             // Break columns follow the orders: break 1 has CLINOME and DATA.
             EXPECT_EQ(q.Breaks()->Item(1)->BreakColumns()->Count(), 2);
             EXPECT_EQ(q.Columns()->Count(), 5);
             EXPECT_TRUE(q.Breaks()->Item(2)->DataColumns()->Item(3)->IsCalculated());
             EXPECT_EQ(q.Breaks()->Item(2)->DataColumns()->Item(3)->Column()->Description(), QStringLiteral("Dobro"));
             EXPECT_EQ(q.Orders()->Item(1)->Order, 1);
             ASSERT_EQ(q.Params()->Count(), 1);
             TGRQueryParam* p = q.Params()->Item(0);
             EXPECT_EQ(p->Caption, QStringLiteral("Período"));
             EXPECT_EQ(p->GetDisplayText(QStringLiteral("X")), QStringLiteral("01/05/2020 a 31/05/2020"));
             EXPECT_TRUE(p->CheckNullValues);
             EXPECT_EQ(p->CondictionType, 2);
             EXPECT_EQ(p->DescCols()->Count(), 1);
             QStringList layouts;
             for (int i = 0; i < q.Layouts()->Count(); ++i)
                 layouts << q.Layouts()->Item(i)->GetID() + (q.Layouts()->Item(i)->Default ? "*" : "");
             EXPECT_EQ(layouts, QStringList({"L1", "L3*"}));
             // Unchanged text must save back byte for byte.
             EXPECT_EQ(q.SaveToXML().toStdString(), texto.toStdString());
         }},
        {"coluna perdida sai", [](QString t) { return t.replace(QStringLiteral("\"C_PK\""), QStringLiteral("\"C_SUMIU\"")); },
         [](TGRQuery& q) {
             EXPECT_EQ(q.Columns()->Count(), 4);
             EXPECT_EQ(q.Breaks()->Item(2)->DataColumns()->Count(), 3);
         }},
        {"ordem perdida leva a quebra",
         [](QString t) { return t.replace(QStringLiteral("\"C_DATA\""), QStringLiteral("\"C_SUMIU\"")); },
         [](TGRQuery& q) {
             // The date order and the parameter on the date go; the breaks follow the orders.
             EXPECT_EQ(q.Orders()->Count(), 1);
             EXPECT_EQ(q.Params()->Count(), 0);
             // With one order left there are two breaks, and the final one is still checked.
             ASSERT_EQ(q.Breaks()->Count(), 2);
             EXPECT_TRUE(q.Breaks()->Item(1)->Checked);
         }},
        {"quebra final sempre marcada, colunas de quebra refeitas",
         [](QString t) {
             // Every Checked flag is set to 0 and the break-column elements are renamed so they
             // are no longer read. Loading checks the final break again and rebuilds the break
             // columns from the orders: 1, 2 and 0.
             return t.replace(QStringLiteral("<Checked ValueType=\"String\" Value=\"-1\"/>"),
                              QStringLiteral("<Checked ValueType=\"String\" Value=\"0\"/>"))
                 .replace(QStringLiteral("Break_Column_"), QStringLiteral("Outra_"));
         },
         [](TGRQuery& q) {
             EXPECT_EQ(q.Breaks()->CheckedCount(), 1);
             EXPECT_TRUE(q.Breaks()->Item(2)->Checked);
             EXPECT_EQ(q.Breaks()->Item(0)->BreakColumns()->Count(), 1);
             EXPECT_EQ(q.Breaks()->Item(1)->BreakColumns()->Count(), 2);
             EXPECT_EQ(q.Breaks()->Item(2)->BreakColumns()->Count(), 0);
         }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // Each case loads into a fresh query: metadata first, then the text, then SetActive.
        TGRQuery q;
        q.SetMetaData(&m_meta);
        q.SetXMLText(caso.Muda(texto));
        q.SetActive(true);
        caso.Confere(q);
    }
}

TEST_F(RelConsultaTest, CarregarDeNovoNaoDobraOsLayouts)
{
    // The query row is stored with layout L1, and that layout's XML is saved separately. Loading
    // by id and activating twice must still leave one L1 with that XML.
    auto base = NovaConsulta();
    base->Layouts()->AddLayout(QStringLiteral("L1"));
    GravaConsulta(*base, QStringLiteral("Q1"));
    m_meta.SaveLayout(QStringLiteral("L1"), QStringLiteral("Q1"), QStringLiteral("<ROOT/>"));
    TGRQuery q;
    q.SetMetaData(&m_meta);
    q.SetID(QStringLiteral("Q1"));
    q.LoadFromDatabase();
    q.SetActive(true);
    q.SetActive(false);
    q.SetActive(true);
    ASSERT_EQ(q.Layouts()->Count(), 1);
    EXPECT_EQ(q.Layouts()->Item(0)->GetXMLText(), QStringLiteral("<ROOT/>"));
    // A query with no metadata cannot be activated, and a query constructed from another query's
    // pointer throws.
    EXPECT_THROW(
        {
            TGRQuery sem;
            sem.SetActive(true);
        },
        EKxError);
    TGRQuery outra;
    EXPECT_THROW(std::make_unique<TGRQuery>(&outra), EKxError);
}

TEST_F(RelConsultaTest, ColunasQueNenhumLayoutMostraSaemAntesDeSalvar)
{
    auto query = NovaConsulta();
    Ordena(*query, {"CLINOME"});
    Mostra(*query, 0, {"CLINOME", "OBS"});
    Mostra(*query, 1, {"PK", "VALOR"});
    query->Breaks()->Item(1)->DataColumns()->AddColumn()->MakeCalculated(QStringLiteral("@:C_VALOR:V"), QStringLiteral("C"));
    query->Layouts()->AddLayout(QStringLiteral("L1"));
    int vistas = 0;
    // LayoutShowsColumn is a static hook shared by every query, so it is reset right after the
    // purge to keep other tests unaffected. Here it reports OBS and VALOR as unshown.
    TGRQuery::LayoutShowsColumn = [](TGRQuery&, TGRQueryXMLLayoutBuf&, TGRQueryColumn& column) {
        return column.Column()->ColumnName() != QLatin1String("OBS") && column.Column()->ColumnName() != QLatin1String("VALOR");
    };
    // The callback is expected to run five times, as many as the query has columns before purging
    // (CLINOME, OBS, PK, VALOR and the calculated one).
    query->PurgeUnusedColumns([&vistas] { ++vistas; });
    TGRQuery::LayoutShowsColumn = nullptr;
    EXPECT_EQ(vistas, 5);
    QStringList restantes;
    for (int i = 0; i < query->Columns()->Count(); ++i)
        restantes << query->Columns()->Item(i)->Column()->ColumnName();
    // The calculated column's ColumnName is its description, C; the catalogue columns keep their
    // own names.
    EXPECT_EQ(restantes, QStringList({"NOME", "PK_PEDIDO", "C"}));
    // The last checked break holds every break's columns.
    EXPECT_EQ(query->Breaks()->Item(1)->DataColumns()->Count(), 3);
    EXPECT_EQ(query->Breaks()->Item(0)->DataColumns()->Count(), 1);
}

TEST_F(RelConsultaTest, ParametroMostraValores)
{
    // ParamType picks the shape of the text: 0 gives the first value, 1 the first and second
    // joined by a, 2 all values joined by commas. A numeric index shows that value alone, an index
    // out of range or an empty index gives empty text, and any other text, as X here, shows by
    // type.
    TGRQueryParam param;
    param.Values()->AddStrings({"A", "B", "C"});
    struct Caso {
        int Tipo;
        const char* Indice;
        const char* Esperado;
    };
    const Caso casos[] = {{0, "", ""},   {0, "X", "A"}, {1, "X", "A a B"}, {2, "X", "A, B, C"},
                          {2, "1", "B"}, {0, "3", ""},  {1, "0", "A"}};
    for (const Caso& caso : casos) {
        param.ParamType = quint8(caso.Tipo);
        EXPECT_EQ(param.GetDisplayText(QString::fromLatin1(caso.Indice)), QString::fromLatin1(caso.Esperado))
            << caso.Tipo << " " << caso.Indice;
    }
}

TEST_F(RelConsultaTest, SelectComJuncoesPelosCaminhos)
{
    // Table aliases go by first use among the shown columns: CLINOME makes RELCLIENTE T0, PK makes
    // the master T1, and CIDNOME makes RELCIDADE T2. Column aliases C0 to C3 follow position. LEFT
    // JOIN keeps orders whose client or city is missing.
    auto query = NovaConsulta();
    Ordena(*query, {"CLINOME"});
    query->Breaks()->Item(0)->Checked = true;
    Mostra(*query, 0, {"CLINOME"});
    Mostra(*query, 1, {"PK", "VALOR", "CIDNOME"});
    EXPECT_EQ(query->GetSQL(),
              QStringLiteral("SELECT T0.NOME AS \"C0\", \r\n"
                             "       T1.PK_PEDIDO AS \"C1\", \r\n"
                             "       T1.VALOR AS \"C2\", \r\n"
                             "       T2.NOME AS \"C3\"\r\n"
                             "  FROM RELPEDIDO T1 \r\n"
                             "       LEFT JOIN \r\n"
                             "       RELCLIENTE T0 ON (T0.PK_CLIENTE = T1.FK_CLIENTE) \r\n"
                             "       LEFT JOIN \r\n"
                             "       RELCIDADE T2 ON (T2.PK_CIDADE = T0.FK_CIDADE) \r\n"
                             "ORDER BY T0.NOME ASC"));
}

TEST_F(RelConsultaTest, AliasesEJuncoesPorCaminho)
{
    struct Caso {
        const char* Nome;
        QStringList Colunas;
        const char* From;
    };
    // The city-first case needs RELCLIENTE as a middle table: it takes T1 on the way, and its join
    // comes before the city's. Reaching RELCIDADE by two paths gives two aliases, T1 through the
    // client and T3 through the delivery key.
    const Caso casos[] = {
        {"só a mestra", {"PK", "VALOR"}, "RELPEDIDO T0 "},
        {"mesmo caminho, uma junção", {"PK", "CLINOME", "CLINOME"},
         "RELPEDIDO T0 \r\n       LEFT JOIN \r\n       RELCLIENTE T1 ON (T1.PK_CLIENTE = T0.FK_CLIENTE) "},
        {"distante primeiro: a do meio vem antes", {"CIDNOME", "PK"},
         "RELPEDIDO T2 \r\n       LEFT JOIN \r\n       RELCLIENTE T1 ON (T1.PK_CLIENTE = T2.FK_CLIENTE) "
         "\r\n       LEFT JOIN \r\n       RELCIDADE T0 ON (T0.PK_CIDADE = T1.FK_CIDADE) "},
        {"mesma tabela por dois caminhos", {"PK", "CIDNOME", "ENTREGA"},
         "RELPEDIDO T0 \r\n       LEFT JOIN \r\n       RELCIDADE T3 ON (T3.PK_CIDADE = T0.FK_CIDADE_ENTREGA) "
         "\r\n       LEFT JOIN \r\n       RELCLIENTE T2 ON (T2.PK_CLIENTE = T0.FK_CLIENTE) "
         "\r\n       LEFT JOIN \r\n       RELCIDADE T1 ON (T1.PK_CIDADE = T2.FK_CIDADE) "},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        auto query = NovaConsulta();
        Mostra(*query, 0, caso.Colunas);
        const QString sql = query->GetSQL();
        // Skips the seven characters of '  FROM ' to compare only the table part.
        EXPECT_EQ(sql.mid(sql.indexOf(QStringLiteral("  FROM ")) + 7), QString::fromUtf8(caso.From));
        // The statement runs.
        auto dados = m_meta.OpenSQL(sql);
        EXPECT_EQ(dados->RecordCount(), 5);
    }
}

// Opcao is the DateOption (0 whole date, 1 month MM/yyyy, 2 year) and Condicao the CondictionType
// (0 equal or between, 1 <, 2 <=, 3 >, 4 >=). A negative Linhas skips running the statement, as
// for the Oracle cases, which check only the text.
struct CasoCondicao {
    const char* Nome;
    const char* Coluna;
    int Tipo;
    QStringList Valores;
    int Opcao = 0;
    int Condicao = 0;
    bool Nulos = false;
    bool Oracle = false;
    const char* Where = "";
    QVariantList Ligados = {};
    int Linhas = -1;
};

TEST_F(RelConsultaTest, CondicoesDosParametrosComValoresLigados)
{
    const QDate maio1(2020, 5, 1);
    const QDate maio31(2020, 5, 31);
    const auto dec = [](const char* texto) {
        TKxDecimal valor;
        TKxDecimal::TryParse(QString::fromLatin1(texto), &valor);
        return QVariant::fromValue(valor);
    };
    // Month values become day bounds: equal binds the first and last day, < and <= the first, >
    // and >= the last. With dates April 30, May 1, May 31 and June 1, > 05/2020 binds May 31 and
    // keeps only June 1. A range of equal values falls back to the condition, so VALOR > 20 keeps
    // 100.50 and 35.25. A one-value range or the empty date mask adds no condition. With nulls
    // allowed, 20 to 40 keeps 20, 35.25 and the null value: three rows.
    const CasoCondicao casos[] = {
        {"maio de 2020, igual", "DATA", 0, {"05/2020"}, 1, 0, false, false,
         "CAST(T0.DATA as DATE) BETWEEN :P1 AND :P2", {maio1, maio31}, 2},
        {"maio de 2020, <", "DATA", 0, {"05/2020"}, 1, 1, false, false, "CAST(T0.DATA as DATE) < :P1", {maio1}, 1},
        {"maio de 2020, <=", "DATA", 0, {"05/2020"}, 1, 2, false, false, "CAST(T0.DATA as DATE) <= :P1", {maio1}, 2},
        {"maio de 2020, >", "DATA", 0, {"05/2020"}, 1, 3, false, false, "CAST(T0.DATA as DATE) > :P1", {maio31}, 1},
        {"maio de 2020, >=", "DATA", 0, {"05/2020"}, 1, 4, false, false, "CAST(T0.DATA as DATE) >= :P1", {maio31}, 2},
        {"ano de 2020", "DATA", 0, {"2020"}, 2, 0, false, false, "CAST(T0.DATA as DATE) BETWEEN :P1 AND :P2",
         {QDate(2020, 1, 1), QDate(2020, 12, 31)}, 4},
        {"fevereiro bissexto em faixa", "DATA", 1, {"02/2020", "05/2020"}, 1, 0, false, false,
         "CAST(T0.DATA as DATE) BETWEEN :P1 AND :P2", {QDate(2020, 2, 1), maio31}, 3},
        {"data inteira", "DATA", 0, {"01/05/2020"}, 0, 0, false, false, "CAST(T0.DATA as DATE) = :P1", {maio1}, 1},
        {"data vazia da máscara", "DATA", 0, {"  /  /    "}, 0, 0, false, false, "", {}, 5},
        {"faixa com um valor", "VALOR", 1, {"10"}, 0, 0, false, false, "", {}, 5},
        {"faixa de valores iguais usa a condição", "VALOR", 1, {"20", "20"}, 0, 3, false, false, "T0.VALOR > :P1",
         {dec("20")}, 2},
        {"faixa", "VALOR", 1, {"20", "100,50"}, 0, 0, false, false, "T0.VALOR >= :P1\r\n   AND T0.VALOR <= :P2",
         {dec("20"), dec("100.50")}, 3},
        {"faixa com nulos, cada lado", "VALOR", 1, {"20", "40"}, 0, 0, true, false,
         "((T0.VALOR >= :P1) OR (T0.VALOR IS NULL))\r\n   AND ((T0.VALOR <= :P2) OR (T0.VALOR IS NULL))",
         {dec("20"), dec("40")}, 3},
        {"lista de um é valor único", "PK_PEDIDO", 2, {"4"}, 0, 4, false, false, "T0.PK_PEDIDO >= :P1",
         {qint64(4)}, 2},
        {"lista", "PK_PEDIDO", 2, {"1", "3", "5"}, 0, 0, false, false, "T0.PK_PEDIDO in (:P1, :P2, :P3)",
         {qint64(1), qint64(3), qint64(5)}, 3},
        {"lista de meses", "DATA", 2, {"04/2020", "06/2020"}, 1, 0, false, false,
         "(CAST(T0.DATA as DATE) BETWEEN :P1 AND :P2\r\n        OR CAST(T0.DATA as DATE) BETWEEN :P3 AND :P4)",
         {QDate(2020, 4, 1), QDate(2020, 4, 30), QDate(2020, 6, 1), QDate(2020, 6, 30)}, 2},
        {"texto", "OBS", 0, {"comum"}, 0, 0, false, false, "T0.OBS = :P1", {QStringLiteral("comum")}, 2},
        {"oracle, mês", "DATA", 0, {"05/2020"}, 1, 0, false, true,
         "T0.DATA BETWEEN TO_DATE(:P1) AND TO_DATE(:P2)", {maio1, maio31}},
        {"oracle, mês <", "DATA", 0, {"05/2020"}, 1, 1, false, true, "T0.DATA <  TO_DATE(:P1)", {maio1}},
        {"oracle, data", "DATA", 0, {"01/05/2020"}, 0, 0, false, true, "T0.DATA =  TO_DATE(:P1)", {maio1}},
        {"oracle, faixa de datas", "DATA", 1, {"01/05/2020", "31/05/2020"}, 0, 0, false, true,
         "T0.DATA >=  TO_DATE(:P1)\r\n   AND T0.DATA <=  TO_DATE(:P2)", {maio1, maio31}},
        {"oracle, lista de datas", "DATA", 2, {"01/05/2020", "31/05/2020"}, 0, 0, false, true,
         "T0.DATA in ( TO_DATE(:P1),  TO_DATE(:P2))", {maio1, maio31}},
        {"oracle, texto", "OBS", 0, {"comum"}, 0, 0, false, true, "T0.OBS = :P1", {QStringLiteral("comum")}},
    };
    for (const CasoCondicao& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        auto query = NovaConsulta();
        Mostra(*query, 0, {"PK"});
        // The case names the primary key by its column, but its node id is PK.
        TGRMetaColumnInfo* coluna = Col(*query, QString::fromLatin1(caso.Coluna) == QLatin1String("PK_PEDIDO")
                                                    ? QStringLiteral("PK")
                                                    : QString::fromLatin1(caso.Coluna));
        TGRQueryParam* param = Parametro(query->Params(), coluna, caso.Tipo, caso.Valores);
        param->DateOption = quint8(caso.Opcao);
        param->CondictionType = quint8(caso.Condicao);
        param->CheckNullValues = caso.Nulos;
        // With Oracle as the server type, bound dates are wrapped in TO_DATE instead of casting
        // the column.
        if (caso.Oracle)
            query->SQL()->SetServerType(KxConOracle);
        const QString sql = query->GetSQL();
        // Nine is the length of CRLF plus ' WHERE '; a statement with no WHERE compares as empty
        // text.
        const int where = sql.indexOf(QStringLiteral("\r\n WHERE "));
        EXPECT_EQ(where < 0 ? QString() : sql.mid(where + 9), QString::fromUtf8(caso.Where));
        // Bound values are named P1, P2 and so on, in order of use. Both the text and the type are
        // compared, so a key bound as a string or a date bound as text fails.
        const QVariantMap& ligados = query->SQL()->Params();
        ASSERT_EQ(ligados.size(), caso.Ligados.size());
        for (int i = 0; i < caso.Ligados.size(); ++i) {
            const QVariant valor = ligados.value(QStringLiteral("P") + QString::number(i + 1));
            EXPECT_EQ(valor.toString(), caso.Ligados.at(i).toString()) << i;
            EXPECT_EQ(valor.typeId(), caso.Ligados.at(i).typeId()) << i;
        }
        if (caso.Linhas >= 0) {
            auto dados = m_meta.OpenSQL(sql, ligados);
            EXPECT_EQ(dados->RecordCount(), caso.Linhas);
        }
    }
}

// The query parameter OBS=comum repeats a fixed category condition and yields one test. The fixed
// OBS=outro adds a second, bound as P2, and the VALOR parameter marked Null adds none.
TEST_F(RelConsultaTest, MesmaCondicaoDaConsultaEDaCategoriaUmaVez)
{
    auto query = NovaConsulta();
    Mostra(*query, 0, {"PK"});
    Parametro(query->Params(), Col(*query, QStringLiteral("OBS")), 0, {"comum"});
    Parametro(query->Categorie()->FixedParams(), Col(*query, QStringLiteral("OBS")), 0, {"comum"})->Fixed = true;
    Parametro(query->Categorie()->FixedParams(), Col(*query, QStringLiteral("OBS")), 0, {"outro"})->Fixed = true;
    Parametro(query->Params(), Col(*query, QStringLiteral("VALOR")), 0, {"1"})->Null = true;
    const QString sql = query->GetSQL();
    EXPECT_TRUE(sql.endsWith(QStringLiteral("\r\n WHERE T0.OBS = :P1\r\n   AND T0.OBS = :P2"))) << sql.toStdString();
    EXPECT_EQ(query->SQL()->Params().value(QStringLiteral("P2")).toString(), QStringLiteral("outro"));
}

// A typed value is data, never statement text.
TEST_F(RelConsultaTest, ValorComAspasParentesesEOrSeleccionaSoAsSuasLinhas)
{
    struct Caso {
        const char* Coluna;
        const char* Valor;
        int Linhas;
    };
    // Each value is bound whole: order 2's OBS is literally x') OR (1=1, so only that row matches,
    // and the other texts match nothing.
    const Caso casos[] = {{"OBS", "x') OR (1=1", 1}, {"OBS", "comum' OR '1'='1", 0}, {"CLINOME", "Ana') OR (1=1", 0}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Valor);
        auto query = NovaConsulta();
        Mostra(*query, 0, {"PK"});
        Parametro(query->Params(), Col(*query, QString::fromLatin1(caso.Coluna)), 0, {QString::fromUtf8(caso.Valor)});
        auto dados = m_meta.OpenSQL(query->GetSQL(), query->SQL()->Params());
        EXPECT_EQ(dados->RecordCount(), caso.Linhas);
    }
    // Numbers and dates that are not are refused before the database sees them.
    for (const char* coluna : {"PK", "VALOR", "DATA"}) {
        auto query = NovaConsulta();
        Mostra(*query, 0, {"PK"});
        // Text that does not parse as a number or a date makes GetSQL throw before any statement
        // runs.
        Parametro(query->Params(), Col(*query, QString::fromLatin1(coluna)), 0, {"1) OR (1=1"});
        EXPECT_THROW(query->GetSQL(), EKxError) << coluna;
    }
}

TEST_F(RelConsultaTest, CaminhoOuNomeInvalidoRecusado)
{
    // Each path fails to parse as TABLE.COLUMN=TABLE.COLUMN segments after '||'. The cases are
    // extra text after the column, a missing column, no '=', a space in the table part, and no
    // '||' at all.
    const char* caminhos[] = {
        "||RELCLIENTE.PK_CLIENTE=RELPEDIDO.FK_CLIENTE) OR (1=1",
        "||RELCLIENTE.PK_CLIENTE=RELPEDIDO",
        "||RELCLIENTE.PK_CLIENTE",
        "||RELCLIENTE PK.PK_CLIENTE=RELPEDIDO.FK_CLIENTE",
        "OUTRATABELA",
    };
    for (const char* caminho : caminhos) {
        SCOPED_TRACE(caminho);
        auto query = NovaConsulta();
        // The path is set on the category column itself, so the bad relation reaches the join
        // builder through CLINOME.
        Col(*query, QStringLiteral("CLINOME"))->NodeInfo()->Relations = QString::fromLatin1(caminho);
        Mostra(*query, 0, {"PK", "CLINOME"});
        try {
            query->GetSQL();
            ADD_FAILURE() << "aceito";
        } catch (const EKxError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Engine SQL Statements: Não foi possível resolver a relação ")))
                << e.Message().toStdString();
        }
    }
    auto semMestra = NovaConsulta();
    // With no master table there is nothing to select from, and GetSQL throws.
    semMestra->Categorie()->CategorieTable.clear();
    Mostra(*semMestra, 0, {"PK"});
    EXPECT_THROW(semMestra->GetSQL(), EKxError);
}

} // namespace
