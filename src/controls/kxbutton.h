#pragma once

#include <QPushButton>

enum TKxButtonLayout { blTop, blCenter, blBottom };

// Push button whose caption stands at the top, centre or bottom, wrapped
// over several lines when WordWrap is on.
class TKxButton : public QPushButton {
    Q_OBJECT
public:
    explicit TKxButton(QWidget* parent = nullptr);

    TKxButtonLayout Layout() const { return m_layout; }
    void SetLayout(TKxButtonLayout value);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool value);
    // The caption's alignment flags (vertical place, centred, wrapped).
    int CaptionFlags() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TKxButtonLayout m_layout = blCenter;
    bool m_wordWrap = false;
};
