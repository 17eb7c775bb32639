/*
 * Keeps a copy of each item's last accepted check state under StateRole, so ItemChanged can tell a
 * check-mark change from any other item change and, with EnabledEdit off, put that copy back.
 * m_settingByProgram is raised around every change the control makes itself, so those changes
 * never reach the refusal logic or OnClickCheck. Focus in swaps the Base palette colour for
 * ColorFocus and remembers the old colour. Focus out restores it unless focus left for another
 * window or a popup.
 */
#include "kxchecklist.h"

#include <QFocusEvent>

namespace kxchecklist {

// The state last accepted, to turn a refused click back.
constexpr int StateRole = Qt::UserRole + 77;

} // namespace kxchecklist

TKxCheckList::TKxCheckList(QWidget* parent) : QListWidget(parent)
{
    connect(this, &QListWidget::itemChanged, this, &TKxCheckList::ItemChanged);
}

void TKxCheckList::AddItem(const QString& text, bool checked)
{
    auto* item = new QListWidgetItem(text);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    m_settingByProgram = true;
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    // The stored state is what later lets ItemChanged recognise a check change and undo it.
    item->setData(kxchecklist::StateRole, int(item->checkState()));
    addItem(item);
    m_settingByProgram = false;
}

bool TKxCheckList::Checked(int index) const
{
    const QListWidgetItem* it = item(index);
    return it && it->checkState() == Qt::Checked;
}

void TKxCheckList::SetChecked(int index, bool value)
{
    QListWidgetItem* it = item(index);
    if (!it)
        return;
    m_settingByProgram = true;
    it->setCheckState(value ? Qt::Checked : Qt::Unchecked);
    it->setData(kxchecklist::StateRole, int(it->checkState()));
    m_settingByProgram = false;
}

void TKxCheckList::ItemChanged(QListWidgetItem* item)
{
    if (m_settingByProgram)
        return;
    const QVariant before = item->data(kxchecklist::StateRole);
    if (before.isValid() && before.toInt() == int(item->checkState()))
        return;  // another change than the check mark
    m_settingByProgram = true;
    // An item with no stored state accepts its first change and records it. Otherwise, with
    // EnabledEdit off, the stored state is put back, and the itemChanged this emits is ignored
    // through the flag.
    if (EnabledEdit || !before.isValid())
        item->setData(kxchecklist::StateRole, int(item->checkState()));
    else
        item->setCheckState(Qt::CheckState(before.toInt()));
    m_settingByProgram = false;
    // This fires with the item's row even when the click was turned back.
    if (OnClickCheck)
        OnClickCheck(row(item));
}

void TKxCheckList::focusInEvent(QFocusEvent* event)
{
    QListWidget::focusInEvent(event);
    // m_switched keeps a second focus-in without a focus-out between them from saving ColorFocus
    // as the colour to restore.
    if (m_switched)
        return;
    QPalette p = palette();
    m_colorBefore = p.color(QPalette::Base);
    m_switched = true;
    p.setColor(QPalette::Base, ColorFocus);
    setPalette(p);
}

void TKxCheckList::focusOutEvent(QFocusEvent* event)
{
    QListWidget::focusOutEvent(event);
    // Leaving for another window or a popup keeps the focus colour, and m_switched stays set so
    // the later return does not switch again.
    if (!m_switched || event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    m_switched = false;
    QPalette p = palette();
    p.setColor(QPalette::Base, m_colorBefore);
    setPalette(p);
}
