/*
 * Shows two checkable lists, users and cells, and stores which of them a document is granted to.
 * Load fills both lists from the access checker and then ticks the current grants. Save clears the
 * document's grants and writes the ticked keys back. Each list item carries its record key in
 * Qt::UserRole, which is how ticks are matched and saved.
 */
#include "manautorizacaodest.h"

#include "checkacess.h"
#include "checkautorizacao.h"
#include "kxconnection.h"
#include "kxsql.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

// Builds a label over a list and hands the list back through the reference, so the caller's member
// points at it.
QWidget* Caixa(QWidget* parent, const QString& caption, QListWidget*& list, const char* name)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(caption, box));
    list = new QListWidget(box);
    list->setObjectName(QString::fromLatin1(name));
    layout->addWidget(list, 1);
    return box;
}

void Preenche(QListWidget* list, const TListaNomeChave& entries)
{
    list->clear();
    for (const TNomeChave& entry : entries) {
        auto* item = new QListWidgetItem(entry.Nome, list);
        item->setData(Qt::UserRole, entry.Key);
        // Every item starts unticked; Marca ticks the granted ones afterwards.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

// A grant whose key is not among the list's items ticks nothing, which is why the lists must be
// filled first.
void Marca(QListWidget* list, const TListaNomeChave& granted)
{
    for (int i = 0; i < list->count(); ++i) {
        const qint64 key = list->item(i)->data(Qt::UserRole).toLongLong();
        for (const TNomeChave& entry : granted)
            if (entry.Key == key)
                list->item(i)->setCheckState(Qt::Checked);
    }
}

// "1,2," of the checked items' keys.
QString Marcados(QListWidget* list)
{
    QString keys;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            keys += QString::number(list->item(i)->data(Qt::UserRole).toLongLong()) + QLatin1Char(',');
    // With nothing ticked the result is an empty string.
    return keys;
}

} // namespace

TmanAutorizacaoDest::TmanAutorizacaoDest(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TmanAutorizacaoDest"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The cells take half of the frame's height: the two boxes stretch alike.
    layout->addWidget(Caixa(this, QStringLiteral("Colaboradores"), lstColaboradores, "lstColaboradores"), 1);
    layout->addWidget(Caixa(this, QStringLiteral("Células"), lstCelulas, "lstCelulas"), 1);
}

void TmanAutorizacaoDest::Load()
{
    TListaNomeChave users;
    CheckAcess()->ListaCooperadoresDestino(users, Celula, Subordinados, Superiores);
    Preenche(lstColaboradores, users);
    TListaNomeChave cells;
    CheckAcess()->ListaCelulas(cells);
    Preenche(lstCelulas, cells);
    TCheckAutorizacao checker(Connection);
    TListaNomeChave grantedUsers;
    TListaNomeChave grantedCells;
    // Activity is upper-cased for this lookup only; Save passes it unchanged.
    checker.GetDestinatarios(grantedUsers, grantedCells, Activity.toUpper(), DocumentType, DocumentId);
    Marca(lstColaboradores, grantedUsers);
    Marca(lstCelulas, grantedCells);
}

void TmanAutorizacaoDest::Save()
{
    TCheckAutorizacao checker(Connection);
    // A null Connection falls back to the default connection for the transaction.
    kxsql::Grava(Connection ? Connection : TKxConnection::GetDefault(), [&] {
        // Old grants are removed before the new ones are written, so unticked entries disappear.
        checker.BaixaAutorizacoes(DocumentId, Activity, DocumentType);
        checker.GravaAutorizacao(Marcados(lstCelulas), Marcados(lstColaboradores), DocumentId, Activity, DocumentType,
                                 QString());
    });
}
