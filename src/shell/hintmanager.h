#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
#include <QPushButton>
class QTimer;
class QWidget;

// Small hint windows below a control or at the mouse: timed hints all close
// together at the next firing of one timer; one fixed hint stays until the
// hints are hidden. A timed hint can carry a link to the task tree.
class THintManager final : public QObject {
    Q_OBJECT
public:
    THintManager();
    ~THintManager() override;

    void SetInterval(int milliseconds);
    int Interval() const;
    void ShowHint(const QString& text, QWidget* control, int maxWidth);
    void ShowFixedHint(const QString& text, QWidget* control, int maxWidth);
    // Timed hints last first, then the fixed hint.
    void HideHints();

    // Set by the task list: the next timed hint carries the link, whose click
    // runs this (the main window selects "Pendentes" of its task tree).
    std::function<void()> MainForm;

    // For the checks of the owner and the tests.
    const QList<QPointer<QWidget>>& Hints() const { return m_hints; }
    QWidget* FixedHint() const { return m_fixedHint; }
    QPushButton* LinkButton() const { return m_linkButton; }
    QTimer* Timer() const { return m_timer; }

private:
    QWidget* CreateHintWindow(const QString& text, QWidget* control, int maxWidth);
    void ReleaseTimedHints();
    void LinkClick();

    QList<QPointer<QWidget>> m_hints;
    QTimer* m_timer;
    QPointer<QWidget> m_fixedHint;
    QPointer<QPushButton> m_linkButton;
};

// The program-wide manager, created on first use and kept to the end.
THintManager* GetHintManager();
