#include "kovaapplication.h"

#include "kxmessages.h"
#include "kxseletordata.h"
#include "kxtraducao.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QtGlobal>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kovaapplication {

// A signal handler may do next to nothing: it writes one byte to this pipe,
// and the event loop reads it and ends the program as the user would.
int g_pipe[2] = {-1, -1};
QPointer<QSocketNotifier> g_notifier;

extern "C" void AoSinal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace kovaapplication

TKovaApplication::TKovaApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // No display name: the toolkit would append it to every title, and the
    // main window's caption already begins with the program's name.
    setWindowIcon(IconePrograma());
    // The toolkit's own buttons and dialogs speak Portuguese too.
    TKxTraducao::Instala();
    // Date pickers open on the current month, not on the toolkit's year 2000.
    KxInstalaSeletorDeDatas();
    // Boxes asked before the start-up installs its hooks show on the screen too.
    KxSetDefaultMessageSink(KxDefaultMessageSink);
    InstalaSinais();
}

bool TKovaApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        KxShowError(std::current_exception());
    }
    return false;
}

QIcon TKovaApplication::IconePrograma()
{
    QIcon icone;
    for (const int size : {16, 32, 48, 256})
        icone.addFile(QStringLiteral(":/icons/kova-%1.png").arg(size), QSize(size, size));
    return icone;
}

void TKovaApplication::InstalaSinais()
{
    using namespace kovaapplication;
    if (!qApp)
        return;
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("Sinais de encerramento sem tratamento: %s", strerror(errno));
        return;
    }
    if (!g_notifier) {
        g_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, qApp);
        QObject::connect(g_notifier, &QSocketNotifier::activated, qApp, [] {
            char bytes[64];
            while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
            }
            EncerraPorSinal();
        });
    }
    struct sigaction action = {};
    action.sa_handler = AoSinal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void TKovaApplication::EncerraPorSinal()
{
    QApplication::closeAllWindows();
    // exit, not quit: a signal during the login comes before the main loop runs.
    QCoreApplication::exit(0);
}
