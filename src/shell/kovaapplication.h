#pragma once

#include <QApplication>

// The program's application object. Its notify is the last catch: no
// exception crosses the event loop; one that reaches it is shown as the
// shell's error handler shows it (the main window's, once it exists).
class TKovaApplication final : public QApplication {
    Q_OBJECT
public:
    TKovaApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
