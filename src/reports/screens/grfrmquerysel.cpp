/*
 * A modal picker for one stored report query, listed in the same group tree as the query manager.
 * The tree always filters by the `actGRImpRel` authorisation and calls `UpdateOk` on each
 * selection change, so OK is enabled only while a key is selected. A double click on an entry
 * confirms it the same way. The caller reads the chosen key from `Tree` after `exec` returns
 * Accepted.
 */
#include "grfrmquerysel.h"

#include "grfraquerytree.h"
#include "kxprotege.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TGRFrmQuerySel::TGRFrmQuerySel(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TGRFrmQuerySel"));
    setWindowTitle(QStringLiteral("Selecionar uma consulta"));
    auto* layout = new QVBoxLayout(this);
    Tree = new TFraQueryTree(this);
    // No show-all flag: the authorisation filter holds for every user.
    Tree->Activity = QStringLiteral("actGRImpRel");
    // Each change of selection re-evaluates OK, so a group node without a key disables it.
    Tree->OnChange = [this] { UpdateOk(); };
    layout->addWidget(Tree, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Starts disabled because nothing is selected before the groups load.
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double click on a group row does nothing, because OK stays disabled there.
    connect(Tree->Tree, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (btnOK->isEnabled())
            btnOK->click();
    });
    resize(420, 480);
}

void TGRFrmQuerySel::UpdateOk()
{
    btnOK->setEnabled(!Tree->GetSelectedKey().isEmpty());
}

void TGRFrmQuerySel::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Groups load on every showing, not at construction, and are wrapped in `KxProtege` so a load
    // error does not escape `showEvent`.
    KxProtege([this] { Tree->LoadGroups(); });
}
