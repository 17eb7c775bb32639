/*
 * Keeps a four-valued check state on each tree node in a private item role and mirrors it as Qt's
 * check mark, so State reads back what SetState stored. Mouse presses on the mark area go to
 * ClickState. ClickState picks the new state and lets OnStateChanging veto it or limit how far it
 * spreads. It then pushes the state down to descendants and recomputes ancestors before
 * OnStateChanged fires.
 */
#include "checktreeview.h"

#include <QMouseEvent>

namespace {
// Holds the state apart from Qt::CheckStateRole, which has no value for none and would show
// special only as its partial mark.
constexpr int kStateRole = Qt::UserRole + 77;
}

TCheckTreeView::TCheckTreeView(QWidget* parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
}

int TCheckTreeView::State(const QTreeWidgetItem* item)
{
    // A null item reads as csNone, and so does an item never given a state, since an empty
    // QVariant converts to 0.
    return item ? item->data(0, kStateRole).toInt() : csNone;
}

void TCheckTreeView::SetState(QTreeWidgetItem* item, int state)
{
    if (!item)
        return;
    item->setData(0, kStateRole, state);
    // The mark drawn: none shows nothing, special a partial mark.
    switch (state) {
    case csUnchecked:
        item->setData(0, Qt::CheckStateRole, Qt::Unchecked);
        break;
    case csChecked:
        item->setData(0, Qt::CheckStateRole, Qt::Checked);
        break;
    case csSpecial:
        item->setData(0, Qt::CheckStateRole, Qt::PartiallyChecked);
        break;
    default:
        item->setData(0, Qt::CheckStateRole, QVariant());
        break;
    }
    // The view never toggles the mark itself: ClickState does.
    item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
}

void TCheckTreeView::SetChildren(QTreeWidgetItem* item, int state)
{
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        const int old = State(child);
        // Descendants in none or special keep their state, but the walk still goes through them,
        // so checkable items below a special one still follow.
        if (old != csNone && old != csSpecial)
            SetState(child, state);
        SetChildren(child, state);
    }
}

void TCheckTreeView::ClickState(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const int old = State(item);
    int newState = old;
    // Unchecked becomes checked and checked becomes unchecked; none, special and any other value
    // stay as they are, so newState equals old and nothing is set.
    if (old == csUnchecked)
        newState = csChecked;
    else if (old != csNone && old != csSpecial)
        newState = csUnchecked;
    bool canChange = true;
    bool changeChilds = true;
    bool changeParents = true;
    if (OnStateChanging)
        OnStateChanging(item, newState, canChange, changeChilds, changeParents);
    if (canChange && newState != old) {
        SetState(item, newState);
        if (changeChilds)
            SetChildren(item, newState);
        if (changeParents) {
            // Walking up, each ancestor becomes checked when any direct child is checked and
            // unchecked otherwise; none and special ancestors are skipped, but the walk goes on
            // above them.
            for (QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent()) {
                const int state = State(parent);
                if (state == csNone || state == csSpecial)
                    continue;
                bool anyChecked = false;
                for (int i = 0; i < parent->childCount() && !anyChecked; ++i)
                    anyChecked = State(parent->child(i)) == csChecked;
                SetState(parent, anyChecked ? csChecked : csUnchecked);
            }
        }
    }
    // Fires after every click handled here, even when the change was vetoed or the state could not
    // change.
    if (OnStateChanged)
        OnStateChanged(item);
}

void TCheckTreeView::mousePressEvent(QMouseEvent* event)
{
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    if (item && State(item) != csNone) {
        // The mark sits at the start of the node's text area.
        const QRect rect = visualItemRect(item);
        // The hit zone is the style's indicator width plus 6 pixels from the item's left edge;
        // with a 13-pixel indicator, presses 0 to 18 pixels in toggle the mark.
        const int mark = style()->pixelMetric(QStyle::PM_IndicatorWidth) + 6;
        if (event->position().x() >= rect.left() && event->position().x() < rect.left() + mark) {
            ClickState(item);
            event->accept();
            return;
        }
    }
    QTreeWidget::mousePressEvent(event);
}
