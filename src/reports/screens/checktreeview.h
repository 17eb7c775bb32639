#pragma once

#include <QTreeWidget>
#include <functional>

// The check states of a node: 0 none (no mark), 1 unchecked, 2 checked,
// 3 special (already chosen elsewhere).
enum TCheckState : int {
    csNone = 0,
    csUnchecked = 1,
    csChecked = 2,
    csSpecial = 3,
};

// A tree whose nodes carry a check state. A click on a node's mark toggles it
// between unchecked and checked (none and special never change); descendants
// and ancestors follow unless the owner's OnStateChanging says otherwise.
class TCheckTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TCheckTreeView(QWidget* parent = nullptr);

    static int State(const QTreeWidgetItem* item);
    // Sets the state without propagation or events.
    static void SetState(QTreeWidgetItem* item, int state);

    // What a click on the node's mark does.
    void ClickState(QTreeWidgetItem* item);

    std::function<void(QTreeWidgetItem* node, int newState, bool& canChange, bool& changeChilds, bool& changeParents)>
        OnStateChanging;
    std::function<void(QTreeWidgetItem* node)> OnStateChanged;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    static void SetChildren(QTreeWidgetItem* item, int state);
};
