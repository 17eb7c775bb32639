#pragma once

// Tables linked by foreign keys both ways for the category screens: items of
// orders of clients of cities (three relations from an item to its city), a
// table that references itself (for the depth limit) and a text-only table.
#include "checktreeview.h"
#include "dcmetamanager.h"
#include "grcategorie.h"
#include "grfracattree.h"
#include "grfradbtree.h"
#include "grmetacolumninfo.h"
#include "grmetadata.h"
#include "grnodeinfo.h"
#include "grobjecttree.h"
#include "kxsql.h"
#include "testdatabase.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

class RelCategoriaTest : public ::testing::Test {
protected:
    RelCategoriaTest()
    {
        m_db.Execute({
            QStringLiteral("CREATE TABLE RGCIDADE (PK_CIDADE BIGINT NOT NULL PRIMARY KEY, NOME VARCHAR(40))"),
            QStringLiteral("CREATE TABLE RGCLIENTE (PK_CLIENTE BIGINT NOT NULL PRIMARY KEY, NOME VARCHAR(40), "
                           "FK_CIDADE BIGINT REFERENCES RGCIDADE (PK_CIDADE))"),
            QStringLiteral("CREATE TABLE RGPEDIDO (PK_PEDIDO BIGINT NOT NULL PRIMARY KEY, "
                           "FK_CLIENTE BIGINT REFERENCES RGCLIENTE (PK_CLIENTE), VALOR NUMERIC(15,2), EMISSAO DATE)"),
            QStringLiteral("CREATE TABLE RGITEM (PK_ITEM BIGINT NOT NULL PRIMARY KEY, "
                           "FK_PEDIDO BIGINT REFERENCES RGPEDIDO (PK_PEDIDO), QTD INTEGER, DESCR VARCHAR(40))"),
            QStringLiteral("CREATE TABLE RGNO (PK_NO BIGINT NOT NULL PRIMARY KEY, NOME VARCHAR(20), "
                           "FK_PAI BIGINT REFERENCES RGNO (PK_NO))"),
        });
        m_manager.SetConnection(m_db.Connection());
        m_manager.SetUseAppConnection(true);
        m_meta.SetMetaManager(&m_manager);
    }

    // The child of the node whose column is TABLE.COLUMN; nil when none.
    static QTreeWidgetItem* Filho(QTreeWidgetItem* node, const QString& table, const QString& column)
    {
        for (int i = 0; node && i < node->childCount(); ++i) {
            TGRMetaColumnInfo* info = NodeColumnOf(node->child(i));
            if (info && info->TableName() == table && info->ColumnName() == column)
                return node->child(i);
        }
        return nullptr;
    }

    static QStringList Textos(QTreeWidgetItem* node)
    {
        QStringList out;
        for (int i = 0; i < node->childCount(); ++i)
            out << node->child(i)->text(0);
        return out;
    }

    TKxTestDatabase m_db;
    TDCMetaManager m_manager;
    TGRMetaData m_meta{nullptr, m_db.Connection()};
};
