#pragma once

#include <QWidget>

class QPushButton;
class QTreeWidget;

// An ordered list with up, down, remove, add and edit buttons; the owner
// handles add and edit (the edit button's panel is hidden until it shows it).
class TGRfraListView final : public QWidget {
    Q_OBJECT
public:
    explicit TGRfraListView(QWidget* parent = nullptr);

    QTreeWidget* List = nullptr;
    QPushButton* btnUp = nullptr;
    QPushButton* btnDown = nullptr;
    QPushButton* btnRemovParam = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnEditParam = nullptr;

    // Moves the selected item one place up (-1) or down (1), keeping it selected.
    void Move(int delta);
    void UpdateButtons();
};
