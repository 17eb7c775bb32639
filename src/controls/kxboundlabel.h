#pragma once

#include <QLabel>

// The caption label of one captioned control: created by the control, named
// "SubLabel", its buddy the control (its accelerator focuses the control).
// The owner places it; whenever its size follows a new text, it asks the
// owner to place it again.
class TKXBoundLabel final : public QLabel {
    Q_OBJECT
public:
    explicit TKXBoundLabel(QWidget* owner);

    // Sets the text and keeps the label's size fitted to it.
    void SetCaption(const QString& text);
    void SetCaptionFont(const QFont& font);

signals:
    void Resized();

protected:
    void resizeEvent(QResizeEvent* event) override;
};
