#include "autorizacaodoclist.h"

#include "kxrounding.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyle>

namespace autorizacaodoclist {

constexpr int IdDocRole = Qt::UserRole + 1;
constexpr int ValorRole = Qt::UserRole + 2;
constexpr int InfoRole = Qt::UserRole + 3;
constexpr int StateRole = Qt::UserRole + 4;

TKxDecimal Soma(const TKxDecimal& a, const TKxDecimal& b)
{
    return TKxDecimal(a.Rescaled(4).Units() + b.Rescaled(4).Units(), 4);
}

}  // namespace autorizacaodoclist

TAutorizacaoDocList::TAutorizacaoDocList(const QStringList& colunas, bool checkBoxes, QWidget* parent)
    : QTreeWidget(parent), m_checkBoxes(checkBoxes)
{
    setObjectName(QStringLiteral("lvDocInfo"));
    setColumnCount(colunas.size());
    setHeaderLabels(colunas);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(true);
    if (colunas.size() > 1)
        headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    setColumnWidth(0, 150);
    setColumnWidth(1, 110);

    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (m_preenchendo || column != 0)
            return;
        AtualizaImagem(item);
        if (OnChange)
            OnChange(indexOfTopLevelItem(item));
    });
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (m_preenchendo)
            return;
        if (OnChange)
            OnChange(current ? indexOfTopLevelItem(current) : -1);
    });
}

void TAutorizacaoDocList::AdicionaDocumento(qint64 idDoc, const QString& numDoc, const TKxDecimal& valor,
                                            const QString& infoDoc, bool marcado)
{
    m_preenchendo = true;
    auto* item = new QTreeWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | (m_checkBoxes ? Qt::ItemIsUserCheckable : Qt::NoItemFlags));
    item->setText(0, numDoc);
    if (columnCount() > 1) {
        item->setText(1, FormatMoney(valor.ToDouble()));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
    if (columnCount() > 2)
        item->setText(2, infoDoc);
    item->setData(0, autorizacaodoclist::IdDocRole, idDoc);
    item->setData(0, autorizacaodoclist::ValorRole, QVariant::fromValue(valor));
    item->setData(0, autorizacaodoclist::InfoRole, infoDoc);
    if (m_checkBoxes) {
        item->setCheckState(0, marcado ? Qt::Checked : Qt::Unchecked);
        item->setData(0, autorizacaodoclist::StateRole, marcado ? 1 : 0);
    } else {
        item->setData(0, autorizacaodoclist::StateRole, 0);
    }
    addTopLevelItem(item);
    AtualizaImagem(item);
    m_preenchendo = false;
}

qint64 TAutorizacaoDocList::IdDoc(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->data(0, autorizacaodoclist::IdDocRole).toLongLong() : 0;
}

TKxDecimal TAutorizacaoDocList::Valor(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->data(0, autorizacaodoclist::ValorRole).value<TKxDecimal>() : TKxDecimal();
}

QString TAutorizacaoDocList::InfoDoc(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->data(0, autorizacaodoclist::InfoRole).toString() : QString();
}

bool TAutorizacaoDocList::Checked(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item && m_checkBoxes && item->checkState(0) == Qt::Checked;
}

void TAutorizacaoDocList::SetChecked(int row, bool value)
{
    if (QTreeWidgetItem* item = topLevelItem(row); item && m_checkBoxes)
        item->setCheckState(0, value ? Qt::Checked : Qt::Unchecked);
}

int TAutorizacaoDocList::StateIndex(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->data(0, autorizacaodoclist::StateRole).toInt() : -1;
}

void TAutorizacaoDocList::SetStateIndex(int row, int index)
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return;
    const bool preenchendo = m_preenchendo;
    m_preenchendo = true;
    item->setData(0, autorizacaodoclist::StateRole, index);
    item->setIcon(0, style()->standardIcon(index == 1 ? QStyle::SP_DialogApplyButton : QStyle::SP_FileIcon));
    m_preenchendo = preenchendo;
}

int TAutorizacaoDocList::Selecionado() const
{
    QTreeWidgetItem* item = currentItem();
    return item ? indexOfTopLevelItem(item) : -1;
}

void TAutorizacaoDocList::Seleciona(int row)
{
    setCurrentItem(topLevelItem(row));
}

QList<qint64> TAutorizacaoDocList::Marcados() const
{
    QList<qint64> keys;
    for (int row = 0; row < Count(); ++row)
        if (Checked(row))
            keys.append(IdDoc(row));
    return keys;
}

TKxDecimal TAutorizacaoDocList::TotalMarcados() const
{
    TKxDecimal total(0, 4);
    for (int row = 0; row < Count(); ++row)
        if (Checked(row))
            total = autorizacaodoclist::Soma(total, Valor(row));
    return total;
}

TKxDecimal TAutorizacaoDocList::Total() const
{
    TKxDecimal total(0, 4);
    for (int row = 0; row < Count(); ++row)
        total = autorizacaodoclist::Soma(total, Valor(row));
    return total;
}

void TAutorizacaoDocList::AtualizaImagem(QTreeWidgetItem* item)
{
    // With check boxes the state image follows the tick.
    const int row = indexOfTopLevelItem(item);
    SetStateIndex(row, m_checkBoxes ? (item->checkState(0) == Qt::Checked ? 1 : 0) : item->data(0, autorizacaodoclist::StateRole).toInt());
}
