#pragma once

#include <QToolButton>

// The small flat glyph-only speed button the search button is built on.
class TSingleButton : public QToolButton {
    Q_OBJECT
public:
    explicit TSingleButton(QWidget* parent = nullptr);

    QIcon Glyph() const { return icon(); }
    void SetGlyph(const QIcon& value) { setIcon(value); }
};
