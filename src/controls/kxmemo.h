#pragma once

#include <QColor>
#include <QPlainTextEdit>

// Memo that changes background and text colour while focused.
class TKxMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TKxMemo(QWidget* parent = nullptr);

    QColor ColorBackFocus = QColor(0, 128, 128);
    QColor ColorTextFocus = QColor(Qt::white);
    // For the screens' required-field checks; no behaviour here.
    bool ValidEmpty = true;
    QString ValidMessage;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QColor m_backBefore;
    QColor m_textBefore;
    bool m_switched = false;
};
