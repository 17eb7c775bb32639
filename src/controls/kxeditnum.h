#pragma once

#include "kxedit.h"

// A plain numeric edit without a field: only digits, "+", "-", "," and "."
// (and Backspace and Tab) pass. A screen that sets KeyFilter replaces this one.
class TKxEditNum : public TKxEdit {
    Q_OBJECT
public:
    explicit TKxEditNum(QWidget* parent = nullptr);

    // Answers false to drop the typed character.
    std::function<bool(QChar)> KeyFilter;
    static bool AcceptsChar(QChar c);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
