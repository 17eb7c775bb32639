// Test entry point: a folder of the process's own (see KxTestIsolateProcess),
// a QApplication (offscreen) so that widget tests and the data layer find
// what they expect, and the value types registered.
#include "kxvalues.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

// Lets go of what the database fixtures kept between tests (testdatabase.cpp).
void KxTestDatabasesEndRun();
// The process's own folder, made before the run and removed after it (testdatabase.cpp).
void KxTestIsolateProcess(const QString& programName);
void KxTestEndProcess();

namespace {

// A test scripts every dialog it opens. One left waiting for a user would hang
// its whole test program until CTest kills it, naming nothing; instead, after
// a while the dialog fails the running test, named, and is closed.
void GuardaDialogosModais(QTimer& guarda)
{
    static QPointer<QWidget> visto;
    static int segundos = 0;
    QObject::connect(&guarda, &QTimer::timeout, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal != visto) {
            visto = modal;
            segundos = 0;
            return;
        }
        if (++segundos < 30)
            return;
        ADD_FAILURE() << "Diálogo modal sem resposta do teste: " << modal->metaObject()->className() << " \""
                      << modal->windowTitle().toStdString() << "\"";
        if (auto* dialogo = qobject_cast<QDialog*>(modal))
            dialogo->reject();
        else
            modal->close();
        visto = nullptr;
        segundos = 0;
    });
    guarda.start(1000);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Before QApplication, which reads the temporary and XDG folders.
    KxTestIsolateProcess(argc > 0 ? QFileInfo(QString::fromLocal8Bit(argv[0])).fileName() : QStringLiteral("test"));
    int result = 0;
    {
        QApplication app(argc, argv);
        KxRegisterValueTypes();
        QTimer guarda;
        GuardaDialogosModais(guarda);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
        KxTestDatabasesEndRun();
    }
    KxTestEndProcess();
    return result;
}
