/*
 * Gives each report test a database of orders, clients and cities plus the stored category CAT1.
 * The constructor creates and fills the tables, points the meta manager and the metadata object at
 * the test connection, and inserts the category XML that CategoriaXML builds node by node through
 * No. Tests start from NovaConsulta, an active query over that category. Static helpers then add
 * orders and resync breaks, put columns into a break, add filter parameters and find category
 * columns by node id. GravaConsulta stores a query row so a test can load it back by id.
 */
#pragma once

// A small order register and a report category over it, stored in a fresh
// database: orders (the master table), their clients, the clients' cities and
// a second path to the cities (the delivery city). No table is in the
// dictionary, so every column comes from the database catalogue.
#include "dcmetamanager.h"
#include "grmetadata.h"
#include "grquery.h"
#include "grvalues.h"
#include "grxmlreader.h"
#include "grxmlutil.h"
#include "kxsql.h"
#include "testdatabase.h"

#include <gtest/gtest.h>
#include <memory>

// Google Test builds a new fixture object for each test, so every test starts from its own freshly
// filled database and category.
class RelConsultaTest : public ::testing::Test {
protected:
    RelConsultaTest()
    {
        // Rows are chosen for edge cases: client 30 has no city, orders 3 and 5 have no delivery
        // city, order 5 has neither date nor value, and order 2's OBS holds quote and OR text. The
        // dates straddle May 2020 (April 30, May 1, May 31, June 1), so a May filter keeps only
        // orders 2 and 3.
        m_db.Execute({
            QStringLiteral("CREATE TABLE RELCIDADE (PK_CIDADE BIGINT NOT NULL PRIMARY KEY, NOME VARCHAR(40))"),
            QStringLiteral("CREATE TABLE RELCLIENTE (PK_CLIENTE BIGINT NOT NULL PRIMARY KEY, NOME VARCHAR(40), "
                           "FK_CIDADE BIGINT REFERENCES RELCIDADE (PK_CIDADE))"),
            QStringLiteral("CREATE TABLE RELPEDIDO (PK_PEDIDO BIGINT NOT NULL PRIMARY KEY, "
                           "FK_CLIENTE BIGINT REFERENCES RELCLIENTE (PK_CLIENTE), FK_CIDADE_ENTREGA BIGINT, "
                           "DATA DATE, VALOR NUMERIC(15,2), OBS VARCHAR(60), G1 VARCHAR(10), G2 VARCHAR(10))"),
            QStringLiteral("INSERT INTO RELCIDADE VALUES (1, 'Campinas')"),
            QStringLiteral("INSERT INTO RELCIDADE VALUES (2, 'Santos')"),
            QStringLiteral("INSERT INTO RELCLIENTE VALUES (10, 'Ana', 1)"),
            QStringLiteral("INSERT INTO RELCLIENTE VALUES (20, 'Bruno', 2)"),
            QStringLiteral("INSERT INTO RELCLIENTE VALUES (30, 'Carla', NULL)"),
            QStringLiteral("INSERT INTO RELPEDIDO VALUES (1, 10, 2, '2020-04-30', 100.50, 'comum', 'AB', 'C')"),
            QStringLiteral("INSERT INTO RELPEDIDO VALUES (2, 10, 1, '2020-05-01', 20.00, 'x'') OR (1=1', 'A', 'BC')"),
            QStringLiteral("INSERT INTO RELPEDIDO VALUES (3, 20, NULL, '2020-05-31', 35.25, NULL, 'B', 'C')"),
            QStringLiteral("INSERT INTO RELPEDIDO VALUES (4, 20, 2, '2020-06-01', 7.00, 'comum', 'B', 'D')"),
            QStringLiteral("INSERT INTO RELPEDIDO VALUES (5, 30, NULL, NULL, NULL, 'sem data', 'C', 'C')"),
        });
        // m_meta resolves tables through m_manager, which reads the dictionary over the test
        // connection, so a table saved with m_manager.SaveObject is what m_meta.FindColumn then
        // returns instead of the catalogue.
        m_manager.SetConnection(m_db.Connection());
        m_manager.SetUseAppConnection(true);
        m_meta.SetMetaManager(&m_manager);
        // The category XML goes in as the bound value DATA, not as statement text.
        kxsql::Exec(m_db.Connection(),
                    QStringLiteral("INSERT INTO GRCAT (PK_CAT, DESCRIP, MASTERTABLE, DATA) VALUES ('CAT1', 'Pedidos', "
                                   "'RELPEDIDO', :DATA)"),
                    {{QStringLiteral("DATA"), CategoriaXML()}});
    }

    // Relation paths: each segment after '||' joins TABLE.COLUMN=TABLE.COLUMN. kCidade lists the
    // far link (city to client) before the link back to the master, and kEntrega reaches RELCIDADE
    // by a different key, so one table is met by two paths.
    static constexpr const char* kCliente = "||RELCLIENTE.PK_CLIENTE=RELPEDIDO.FK_CLIENTE";
    static constexpr const char* kCidade = "||RELCIDADE.PK_CIDADE=RELCLIENTE.FK_CIDADE||RELCLIENTE.PK_CLIENTE=RELPEDIDO.FK_CLIENTE";
    static constexpr const char* kEntrega = "||RELCIDADE.PK_CIDADE=RELPEDIDO.FK_CIDADE_ENTREGA";

    // Finds or creates node N_<id> under parent and writes its properties; the column id C_<id> is
    // what Col later looks up. Returns the node's Childs element so a caller can hang sub-nodes
    // under it, as CIDNOME under CLINOME. A description of _default makes the tree show the
    // column's own description.
    static TGRXMLProp* No(TGRXMLProp* parent, const QString& id, const QString& relations, const QString& table,
                          const QString& column, const QString& description = QStringLiteral("_default"))
    {
        TGRXMLProp* node = grxml::Force(parent, QStringLiteral("N_") + id);
        grxml::Write(node, QStringLiteral("ID"), QStringLiteral("N_") + id);
        grxml::Write(node, QStringLiteral("COLID"), QStringLiteral("C_") + id);
        grxml::Write(node, QStringLiteral("Relations"), relations);
        grxml::Write(node, QStringLiteral("SourceTree"), table + QLatin1Char('.') + column);
        grxml::Write(node, QStringLiteral("TableName"), table);
        grxml::Write(node, QStringLiteral("ColumnName"), column);
        grxml::Write(node, QStringLiteral("Description"), description);
        return grxml::Force(node, QStringLiteral("Childs"));
    }

    static QString CategoriaXML()
    {
        TGRXMLReader reader;
        reader.SetCreateOnSeek(true);
        TGRXMLProp* root = reader.GetRoot();
        grxml::Write(root, QStringLiteral("Tree.Description"), QStringLiteral("Pedidos"));
        TGRXMLProp* nodes = grxml::Force(root, QStringLiteral("Tree.Nodes"));
        const QString pedido = QStringLiteral("RELPEDIDO");
        No(nodes, QStringLiteral("PK"), QString(), pedido, QStringLiteral("PK_PEDIDO"), QStringLiteral("Pedido"));
        No(nodes, QStringLiteral("DATA"), QString(), pedido, QStringLiteral("DATA"));
        No(nodes, QStringLiteral("VALOR"), QString(), pedido, QStringLiteral("VALOR"), QStringLiteral("Valor"));
        No(nodes, QStringLiteral("OBS"), QString(), pedido, QStringLiteral("OBS"));
        No(nodes, QStringLiteral("G1"), QString(), pedido, QStringLiteral("G1"));
        No(nodes, QStringLiteral("G2"), QString(), pedido, QStringLiteral("G2"));
        TGRXMLProp* cliente = No(nodes, QStringLiteral("CLINOME"), QLatin1String(kCliente), QStringLiteral("RELCLIENTE"),
                                 QStringLiteral("NOME"), QStringLiteral("Cliente"));
        No(cliente, QStringLiteral("CIDNOME"), QLatin1String(kCidade), QStringLiteral("RELCIDADE"), QStringLiteral("NOME"),
           QStringLiteral("Cidade"));
        // A column the database no longer has: dropped, its sub-node moves up.
        TGRXMLProp* perdido = No(nodes, QStringLiteral("PERDIDO"), QString(), pedido, QStringLiteral("NAOEXISTE"));
        No(perdido, QStringLiteral("ENTREGA"), QLatin1String(kEntrega), QStringLiteral("RELCIDADE"), QStringLiteral("NOME"),
           QStringLiteral("Cidade de entrega"));
        grxml::Write(root, QStringLiteral("Categorie_Table"), pedido);
        grxml::Write(root, QStringLiteral("WorkFlowID"), QStringLiteral("0"));
        return reader.GetXMLText();
    }

    // A new query of the category, active, as the wizard starts one.
    std::unique_ptr<TGRQuery> NovaConsulta()
    {
        auto query = std::make_unique<TGRQuery>();
        query->SetMetaData(&m_meta);
        query->CatID = QStringLiteral("CAT1");
        // Metadata and the category id must be set before SetActive, and activating a query with
        // no metadata throws EKxError. SyncBreaks then matches the breaks to the orders, so break
        // 0 exists before any order is added.
        query->SetActive(true);
        query->SyncBreaks();
        return query;
    }

    // Looks the column up by the id its node was given (C_ plus the node id); returns nullptr when
    // loading dropped it, as for PERDIDO.
    static TGRMetaColumnInfo* Col(TGRQuery& query, const QString& id)
    {
        TGRObjectChildList* columns = query.Categorie()->Columns();
        const int index = columns->IndexOfID(QStringLiteral("C_") + id);
        return index < 0 ? nullptr : ColumnInfoAt(columns, index);
    }

    // Each id becomes one order, in the given sequence. SyncBreaks keeps one break per order plus
    // a final one: orders CLINOME and DATA give three breaks, and after the loop only break 2
    // stays checked.
    static void Ordena(TGRQuery& query, const QStringList& ids)
    {
        for (const QString& id : ids)
            query.Orders()->AddOrderColumn()->Column = Col(query, id);
        query.SyncBreaks();
        // As the wizard leaves them: only the final break checked.
        for (int i = 0; i < query.Breaks()->Count() - 1; ++i)
            query.Breaks()->Item(i)->Checked = false;
    }

    // breakIndex must name an existing break: with n orders the valid indices run from 0 to n.
    static void Mostra(TGRQuery& query, int breakIndex, const QStringList& ids)
    {
        for (const QString& id : ids)
            query.Breaks()->Item(breakIndex)->DataColumns()->AddColumn()->SetColumn(Col(query, id));
    }

    // type is the ParamType: 0 a single value, 1 a range of two, 2 a list, as
    // ParametroMostraValores shows in the display text.
    static TGRQueryParam* Parametro(TGRQueryParamList* list, TGRMetaColumnInfo* column, int type,
                                    const QStringList& values)
    {
        TGRQueryParam* param = list->AddParam();
        param->Column = column;
        param->ParamType = quint8(type);
        param->Values()->AddStrings(values);
        return param;
    }

    void GravaConsulta(TGRQuery& query, const QString& id)
    {
        // SetID comes first, so the saved XML carries the same id as the row's PK_QUERY; the name
        // and the XML are bound values.
        query.SetID(id);
        kxsql::Exec(m_db.Connection(),
                    QStringLiteral("INSERT INTO GRQUERY (PK_QUERY, DESCRIP, FK_CAT, DATA) VALUES (:ID, :NOME, 'CAT1', :DATA)"),
                    {{QStringLiteral("ID"), id}, {QStringLiteral("NOME"), query.Name}, {QStringLiteral("DATA"), query.SaveToXML()}});
    }

    TKxTestDatabase m_db;
    TDCMetaManager m_manager;
    // Declared after m_db because members initialize in declaration order and this initializer
    // calls m_db.Connection().
    TGRMetaData m_meta{nullptr, m_db.Connection()};
};
