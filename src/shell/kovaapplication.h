#pragma once

#include <QApplication>
#include <QIcon>

// The program's application object. Its notify is the last catch: no
// exception crosses the event loop; one that reaches it is shown as the
// shell's error handler shows it (the main window's, once it exists).
class TKovaApplication final : public QApplication {
    Q_OBJECT
public:
    TKovaApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // SIGTERM and SIGINT (a logout, a shutdown, Ctrl+C) end the program
    // through its event loop, as closing the main window does, instead of the
    // database client's own handlers, which drop the connection under the
    // open windows. The client puts its handlers in at its first attach: call
    // this again once the database is open. Works on any application object.
    static void InstalaSinais();
    // The program's own icon, which every window carries.
    static QIcon IconePrograma();

    // What a signal runs: closes the windows (a dialog's loop ends, the main
    // window saves its settings), then leaves every event loop with code 0.
    static void EncerraPorSinal();
};
