/*
 * Shows one table's columns from a metadata source as a tickable tree, with the columns the caller
 * already chose marked, and passes the ticked ones back to the caller's list. The caller calls
 * Load, shows the dialog, and calls TakeChecked once it is accepted. OK and Cancel only close the
 * dialog.
 */
#include "grfrmseltree.h"

#include "checktreeview.h"
#include "grfradbtree.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TGRFrmSelTree::TGRFrmSelTree(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Selecionar campos"));
    resize(360, 420);
    auto* layout = new QVBoxLayout(this);
    fraTree = new TGRFraDBTree(this);
    fraTree->FollowRelations = false;
    layout->addWidget(fraTree, 1);
    auto* buttons = new QHBoxLayout();
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TGRFrmSelTree::Load(TGRMetaData* meta, const QString& table, TGRObjectChildList* chosen)
{
    // Clearing first lets the same dialog be loaded again without keeping the tables of an earlier
    // Load.
    fraTree->Clear();
    fraTree->Meta = meta;
    fraTree->FollowRelations = false;
    fraTree->AddTable(table, table, table);
    fraTree->SetAllStates(true);
    fraTree->MarkColumns(chosen);
    fraTree->Tree->expandAll();
}

void TGRFrmSelTree::TakeChecked(TGRObjectChildList* list)
{
    fraTree->ExtractChecked(list);
}
