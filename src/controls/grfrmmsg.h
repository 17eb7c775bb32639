#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;

// The program's one wait box: a borderless stay-on-top box with a text and,
// for counted work, a progress bar. Driven only through TMessage. While it is
// shown it is modal to the whole program, so that the user cannot start a
// second action while the long work runs between its steps.
class TGRFrmMsg final : public QWidget {
    Q_OBJECT
public:
    explicit TGRFrmMsg(QWidget* parent = nullptr);

    QLabel* Label1() const { return m_label; }
    QProgressBar* Prog() const { return m_prog; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_label;
    QProgressBar* m_prog;
};

// Drives the wait box; carries no state, so any instance (or the class alone)
// reaches the same box. Show(text, rows) once, Step() per row, Hide() at the
// end (also when the work fails). Destroying any TMessage frees the box.
class TMessage {
public:
    TMessage() = default;
    ~TMessage();

    static void Show(const QString& text, int max = 0);
    static void Step();
    static void Hide();

    // The box while it exists, else nullptr.
    static TGRFrmMsg* Form();
};
