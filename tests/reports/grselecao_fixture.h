/*
 * Provides a fixture for the report-selection tests. Its constructor seeds the database with one
 * user, two groups, two categories and four reports. It then loads the access data for user 10 and
 * records a grant of report 5 under activity actGRImpRel. The destructor frees that access data
 * and clears TDMGR::Administrator, which tests replace with a lambda, so neither outlives a test.
 * Arvore and No read a TFraQueryTree's widget so that tests can compare it as text and find nodes
 * by caption.
 */
#pragma once

// Stored reports for the selection screens: two report groups, three generator
// reports and a catalogued report file, with a logged user granted one report.
#include "checkacess.h"
#include "checkautorizacao.h"
#include "dmgr.h"
#include "fraquerybrowser.h"
#include "frmselquery.h"
#include "grfraquerytree.h"
#include "grfrmquerysel.h"
#include "grmain.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "testdatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

// Two groups, three generator reports (one free to all, two behind grants) and
// a catalogued report file; ANA is logged in and granted report 5 only.
class RelSelecaoTest : public ::testing::Test {
protected:
    RelSelecaoTest()
    {
        // Q1 and Q4 carry WFID 0, Q2 carries 5 and Q3 carries 6. Q4 is tied to group G1 through
        // FK_GRP instead of a category, and its DATA holds a file name rather than XML; the tests
        // expect it to appear as a catalogued node under Vendas.
        m_db.Execute({
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (10, 'ANA', 'ANA', '0')",
            "INSERT INTO GRGRP (PK_GRP, DESCRIP) VALUES ('G1', 'Vendas')",
            "INSERT INTO GRGRP (PK_GRP, DESCRIP) VALUES ('G2', 'Compras')",
            "INSERT INTO GRCAT (PK_CAT, DESCRIP, MASTERTABLE, FK_GRP, WFID) VALUES ('C1', 'Pedidos', 'X', 'G1', 0)",
            "INSERT INTO GRCAT (PK_CAT, DESCRIP, MASTERTABLE, FK_GRP, WFID) VALUES ('C2', 'Entradas', 'X', 'G2', 0)",
            "INSERT INTO GRQUERY (PK_QUERY, DESCRIP, FK_CAT, WFID, DATA) VALUES ('Q1', 'Pedidos do dia', 'C1', 0, "
            "'<ROOT></ROOT>')",
            "INSERT INTO GRQUERY (PK_QUERY, DESCRIP, FK_CAT, WFID, DATA) VALUES ('Q2', 'Comissões', 'C1', 5, '<ROOT></ROOT>')",
            "INSERT INTO GRQUERY (PK_QUERY, DESCRIP, FK_CAT, WFID, DATA) VALUES ('Q3', 'Notas de entrada', 'C2', 6, "
            "'<ROOT></ROOT>')",
            "INSERT INTO GRQUERY (PK_QUERY, DESCRIP, FK_GRP, WFID, DATA) VALUES ('Q4', 'Etiquetas', 'G1', 0, "
            "'etiquetas.kr')",
        });
        // Called before loading user 10, so the load does not build on access data left by an
        // earlier test.
        FreeCheckAcess();
        CheckAcess()->Carrega(10, false, false);
        // The grant is for report 5, activity actGRImpRel and user 10. The tree tests use that
        // same activity, so among the guarded reports only WFID 5 becomes visible.
        CheckAutorizacao()->GravaAutorizacao(QString(), QString(), QStringLiteral("5"), QStringLiteral("actGRImpRel"),
                                             10, QString());
    }
    ~RelSelecaoTest() override
    {
        FreeCheckAcess();
        // Tests assign a lambda that captures a loop-local case by reference; resetting it here
        // keeps it from being called after that local is gone.
        TDMGR::Administrator = nullptr;
    }

    // Captions under each group node, "Group: a, b".
    static QStringList Arvore(const TFraQueryTree& tree)
    {
        QStringList out;
        for (int i = 0; i < tree.Tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* group = tree.Tree->topLevelItem(i);
            QStringList children;
            for (int j = 0; j < group->childCount(); ++j)
                children << group->child(j)->text(0);
            // A childless top-level node, such as the no-items placeholder, is listed by its
            // caption alone, with no colon.
            out << group->text(0) + (children.isEmpty() ? QString() : QStringLiteral(": ") + children.join(", "));
        }
        return out;
    }

    static QTreeWidgetItem* No(const TFraQueryTree& tree, const QString& caption)
    {
        // MatchRecursive also searches below the top level; when captions repeat the first match
        // wins, and nullptr means none was found.
        const QList<QTreeWidgetItem*> found = tree.Tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

    TKxTestDatabase m_db;
};

