#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QKeyEvent;
class QPushButton;
class QWidget;

// The keys every screen shares. A form sees its keys before its controls do
// (key preview): a filter on the application hands each key press to the
// nearest form that holds the focused control, once. The shell installs the
// source of the activities' help paths.
class TKxFormKeys final : public QObject {
    Q_OBJECT
public:
    // `onKey` answers true when the form swallowed the key.
    TKxFormKeys(QWidget* form, std::function<bool(QKeyEvent*)> onKey);
    ~TKxFormKeys() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The help path of an activity by its nickname (the access checker's help
    // column); empty means no help. Unset: no screen has help.
    static std::function<QString(const QString& activity)> HelpSource;
    // Opens a document with the desktop; tests put a recorder in its place.
    static std::function<bool(const QString& path)> OpenDocument;
    // The folder that help documents must live under; empty: the program's folder.
    static QString HelpFolder;

    // The help document of the path as the activity gives it, relative to the
    // help folder: empty when the path is empty, leaves the folder, is not an
    // existing regular file, or is not a document (programs and launchers are
    // never opened from a help path that comes from the database).
    static QString HelpDocumentPath(const QString& helpText);
    // F1: the activity's help document opened; false when there is none.
    static bool OpenHelp(const QString& activity);
    // Shift+Alt+K: the opening action's name and the screen's class, for developers.
    static void ShowActionInfo(const QString& actionName, const QString& className);

    // A multi-line editor, where Enter stays a line break.
    static bool IsMemo(QWidget* widget);
    // Enter outside a memo: the focused control's exit is asked first, then the
    // focus moves to the next control in tab order (forward false: the previous),
    // or, in a dialog with an Enter button, that button is pressed.
    // False when the key is not for this (no focus, or a memo).
    static bool EnterMovesFocus(QWidget* focused, bool forward);
    static bool IsShiftAltK(int key, Qt::KeyboardModifiers shift);
    static bool IsEnter(int key);

private:
    QPointer<QWidget> m_form;
    std::function<bool(QKeyEvent*)> m_onKey;
};

// Marks a widget as a form for the key preview: keys of the controls inside
// it go to it, not to an outer form.
void KxMarkAsForm(QWidget* form);
bool KxIsForm(const QWidget* widget);

// A dialog whose Enter presses this button wherever the focus is, as a
// standard dialog's default button does; screens keep Enter moving to the
// next control. A focused button and a memo keep their own Enter.
void KxSetEnterButton(QPushButton* button);
// Enter on the focused control, its exit already checked: clicks its window's
// Enter button when it has one, shown and enabled. False otherwise.
bool KxPressEnterButton(QWidget* focused);
