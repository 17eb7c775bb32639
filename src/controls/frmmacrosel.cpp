#include "frmmacrosel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TFrmMacroSel::TFrmMacroSel(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("FrmMacroSel"));
    setWindowTitle(QStringLiteral("Selecione um macro"));
    auto* v = new QVBoxLayout(this);
    lvMacros = new QTreeWidget(this);
    lvMacros->setObjectName(QStringLiteral("lvMacros"));
    lvMacros->setHeaderLabels({QStringLiteral("Macro")});
    lvMacros->setRootIsDecorated(false);
    lvMacros->setSelectionMode(QAbstractItemView::SingleSelection);
    v->addWidget(lvMacros, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    botoes->addWidget(btnOK);
    botoes->addWidget(btnCancelar);
    v->addLayout(botoes);
    resize(260, 300);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(lvMacros, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
}

void TFrmMacroSel::SetMacros(const QStringList& macros)
{
    lvMacros->clear();
    for (const QString& macro : macros)
        lvMacros->addTopLevelItem(new QTreeWidgetItem(QStringList{macro}));
}

QString TFrmMacroSel::Selected() const
{
    const QList<QTreeWidgetItem*> itens = lvMacros->selectedItems();
    return itens.isEmpty() ? QString() : itens.first()->text(0);
}

void TFrmMacroSel::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred on its owner.
    if (QWidget* dono = parentWidget()) {
        const QPoint centro = dono->mapToGlobal(dono->rect().center());
        move(centro - QPoint(width() / 2, height() / 2));
    }
}
