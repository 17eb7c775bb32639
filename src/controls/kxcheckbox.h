#pragma once

#include "kxcaptioned.h"

#include <QCheckBox>

// Check box of the screens: keeps its colour when focused (ColorFocus is only
// published) and runs the exit protocol of the captioned controls.
class TKxCheckBox : public QCheckBox, public TKxExitControl {
    Q_OBJECT
public:
    explicit TKxCheckBox(QWidget* parent = nullptr);

    QColor ColorFocus() const { return m_colorFocus; }
    void SetColorFocus(const QColor& value) { m_colorFocus = value; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QColor m_colorFocus = KxColorMoneyGreen();
};
