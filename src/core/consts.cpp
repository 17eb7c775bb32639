/*
 * Runs an external program to its end while the event loop keeps going, and turns a failed start
 * or a crash into EKxError.
 */
#include "consts.h"

#include "kxexception.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>

int TConsts::ExecutaEAguarda(const QString& programa, const QString& parametros)
{
    QProcess processo;
    processo.setProgram(programa);
    processo.setArguments(QProcess::splitCommand(parametros));
    // The program's output is of no use here and must not fill a pipe nobody reads.
    processo.setStandardOutputFile(QProcess::nullDevice());
    processo.setStandardErrorFile(QProcess::nullDevice());
    processo.start();
    // Passing -1 waits with no time limit for the start to succeed or fail.
    if (!processo.waitForStarted(-1))
        throw EKxError(QStringLiteral("Não foi possível executar o programa \"%1\".\r\n>> %2")
                           .arg(programa, processo.errorString()));
    // Polls in 50 ms slices; each slice that ends with the program still running lets events other
    // than user input run before waiting again.
    while (processo.state() != QProcess::NotRunning) {
        if (!processo.waitForFinished(50))
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // A crash raises instead of returning an exit code.
    if (processo.exitStatus() == QProcess::CrashExit)
        throw EKxError(QStringLiteral("O programa \"%1\" terminou de forma anormal.").arg(programa));
    return processo.exitCode();
}
