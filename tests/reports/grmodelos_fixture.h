/*
 * Shared fixture for the stored-report and query-wizard tests, built on RelConsultaTest. It adds a
 * user, a cell and her membership, group G1 holding CAT1, and a stored model QK. It then points
 * the generator's data module at the meta manager and grants all three model rights. The
 * destructor sets every static hook and admin flag back to null or false and frees the access
 * cache, so no test sees another's state. Helpers save a report with one layout, count rows, pump
 * events, close the next modal window and find tree items by caption.
 */
#pragma once

// The stored report list and the query wizard on the order category of
// RelConsultaTest: user ANA (10) in cell 101, her model rights set per test,
// the generator's data module on the test database.
#include "checkacess.h"
#include "checkautorizacao.h"
#include "dm.h"
#include "dmgr.h"
#include "erpinfo.h"
#include "grconsulta_fixture.h"
#include "grfraquerytree.h"
#include "grfrmquery.h"
#include "grfrmquerywizard.h"
#include "checktreeview.h"
#include "frmlayoutconfig.h"
#include "grfracattree.h"
#include "grdesenho_fixture.h"
#include "grobjecttree.h"
#include "grreportpanel.h"
#include "grmain.h"
#include "kxdataset.h"
#include "kxmessagesink.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

class RelModelosTest : public RelConsultaTest {
protected:
    RelModelosTest()
    {
        m_db.Execute({
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (10, 'ANA', 'ANA', '0')",
            "INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (101, 'RELATORIOS')",
            "INSERT INTO WFCELULACOOPERADOR (PK_CELULACOOPERADOR, FK_CELULA, FK_COOPERADOR) VALUES (101, 101, 10)",
            "INSERT INTO GRGRP (PK_GRP, DESCRIP) VALUES ('G1', 'Vendas')",
            "UPDATE GRCAT SET FK_GRP = 'G1', WFID = 0 WHERE PK_CAT = 'CAT1'",
            "INSERT INTO GRQUERY (PK_QUERY, DESCRIP, FK_GRP, WFID, DATA) VALUES ('QK', 'Etiquetas', 'G1', 0, "
            "'etiquetas.kr')",
        });
        DMGR()->SetConnection(nullptr);
        DMGR()->Meta->SetMetaManager(&m_manager);
        // The admin flags start false, and the destructor clears them again together with this
        // hook.
        TDMGR::Administrator = &TGRMain::IsAdministrator;
        Info()->IsAdmin = false;
        Info()->AdminLogin = false;
        Direitos("Sim", "Sim", "Sim");
    }
    ~RelModelosTest() override
    {
        TGRFrmQueryWizard::LayoutEditor = nullptr;
        TGRQuery::LayoutShowsColumn = nullptr;
        Info()->IsAdmin = false;
        Info()->AdminLogin = false;
        TDMGR::Administrator = nullptr;
        DMGR()->SetConnection(nullptr);
        DMGR()->Meta->SetMetaManager(nullptr);
        FreeCheckAcess();
    }

    static TERPInfo* Info() { return TDM::GetERPInfo(); }

    // ANA's rights on report models (insert, change, delete), loaded afresh.
    void Direitos(const char* inclusao, const char* alteracao, const char* exclusao)
    {
        // Rewrites the rights of cell 101 as one row for each activity whose upper-cased alias is
        // ACTGREDITMODREL. The key comes from GEN_ID, and the three answers are filled into the
        // parameter XML in the order insert, change, delete.
        kxsql::Exec(m_db.Connection(), QStringLiteral("DELETE FROM WFCELULAATIVIDADE WHERE FK_CELULA = 101"));
        kxsql::Exec(m_db.Connection(),
                    QStringLiteral("INSERT INTO WFCELULAATIVIDADE (PK_CELULAATIVIDADE, FK_CELULA, FK_ATIVIDADE, "
                                   "PARAMETROS) SELECT GEN_ID(WFCELULAATIVIDADE, 1), 101, PK_ATIVIDADE, :P FROM "
                                   "WFATIVIDADE WHERE UPPER(APELIDO) = 'ACTGREDITMODREL'"),
                    {{QStringLiteral("P"),
                      QStringLiteral("<ROOT><Definicoes><Inclusao ValueType=\"String\" Value=\"%1\"/>"
                                     "<Alteracao ValueType=\"String\" Value=\"%2\"/>"
                                     "<Exclusao ValueType=\"String\" Value=\"%3\"/></Definicoes></ROOT>")
                          .arg(QString::fromUtf8(inclusao), QString::fromUtf8(alteracao),
                               QString::fromUtf8(exclusao))}});
        // The cached rights are freed before reloading user 10, so the new row takes effect.
        FreeCheckAcess();
        CheckAcess()->Carrega(10, false, false);
    }

    // A report ordered by client (its break chosen) with one stored layout.
    QString GravaRelatorio(const QString& id, const QString& padrao = QStringLiteral("0"))
    {
        auto query = NovaConsulta();
        Ordena(*query, {"CLINOME"});
        query->Breaks()->Item(0)->Checked = true;
        Mostra(*query, 1, {"PK", "VALOR"});
        query->Layouts()->AddLayout(id + QStringLiteral("_L1"))->Description = QStringLiteral("Modelo 1");
        query->Name = QStringLiteral("Relatório ") + id;
        GravaConsulta(*query, id);
        kxsql::Exec(m_db.Connection(), QStringLiteral("UPDATE GRQUERY SET PADRAO = :P, WFID = 0 WHERE PK_QUERY = :K"),
                    {{QStringLiteral("P"), padrao}, {QStringLiteral("K"), id}});
        m_meta.SaveLayout(id + QStringLiteral("_L1"), id, QStringLiteral("<ROOT/>"));
        return id;
    }

    int Conta(const QString& sql) const
    {
        // Reads the first column of the first row. QList::value returns a default value, so an
        // empty result counts as 0.
        return kxsql::Select(m_db.Connection(), sql).value(0).value(0).toInt();
    }

    static void Pump()
    {
        // Four rounds of event processing.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }

    // The class of the next modal window, which is then closed without a result.
    static void FechaModal(QString* classe)
    {
        // A zero-delay timer fires once the event loop runs again, which is inside the modal
        // window's own loop. It records the class name and rejects the window if it is a QDialog.
        // A modal window that is not a dialog is only recorded, and with no modal window the
        // string is left untouched. The pointed-to string has to outlive the timer.
        QTimer::singleShot(0, [classe] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                *classe = QString::fromLatin1(modal->metaObject()->className());
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->done(QDialog::Rejected);
            }
        });
    }

    static QTreeWidgetItem* NoDe(const QTreeWidget* tree, const QString& caption)
    {
        // Searches the whole tree for an exact caption and returns the first match in findItems
        // order, or nullptr if there is none.
        const QList<QTreeWidgetItem*> found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

    static QStringList Textos(const QTreeWidget* list)
    {
        // Captions of the top-level items only.
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(0);
        return out;
    }
};

// Captions of the band tree, a node's children in braces.
inline QString Arvore(const QTreeWidgetItem* node)
{
    // Builds the text recursively. A node without children gives just its caption, as with "Rodapé
    // da Página".
    QString out = node->text(0);
    if (node->childCount()) {
        QStringList children;
        for (int i = 0; i < node->childCount(); ++i)
            children << Arvore(node->child(i));
        out += QStringLiteral(" {") + children.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    return out;
}
