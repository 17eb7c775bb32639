#pragma once

#include "kxcaptioned.h"

#include <QListWidget>
#include <functional>

// Check-list box with a focus colour; with EnabledEdit off a click on a check
// mark is turned back. OnClickCheck fires in either case.
class TKxCheckList : public QListWidget {
    Q_OBJECT
public:
    explicit TKxCheckList(QWidget* parent = nullptr);

    QColor ColorFocus = KxColorMoneyGreen();
    bool EnabledEdit = true;
    std::function<void(int index)> OnClickCheck;

    // Items with a check mark, and the marks set by the program (never refused).
    void AddItem(const QString& text, bool checked = false);
    bool Checked(int index) const;
    void SetChecked(int index, bool value);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ItemChanged(QListWidgetItem* item);

    QColor m_colorBefore;
    bool m_switched = false;
    bool m_settingByProgram = false;
};
