// Kova ERP entry point: the application object, the areas' screens, then the
// shell's start-up (main data module, database, login, main window) and the
// message loop.
#include "kovaapplication.h"
#include "kovaareas.h"
#include "kovastartup.h"
#include "fluxocontaspagar.h"
#include "fluxocontasreceber.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxvalues.h"

#include <QCoreApplication>
#include <QEvent>

int main(int argc, char** argv)
{
    TKovaApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kova"));
    QCoreApplication::setApplicationName(QStringLiteral("KovaERP"));
    KxRegisterValueTypes();
    // The areas' screens, before the shell builds its actions from them.
    KovaRegistraAreas();
    // What receivables and payables answer to the finance flows.
    InstalaFluxoContasReceber();
    InstalaFluxoContasPagar();

    try {
        if (!KovaIniciaPrograma())
            return 0;
    } catch (const EKxAbort&) {
        return 1;
    } catch (const EKxError& e) {
        Mensagem(e.Message(), 0);
        return 1;
    }
    // The database client put its own signal handlers in when it attached.
    TKovaApplication::InstalaSinais();
    const int result = app.exec();
    // The closed windows go now, while the main data module still holds the
    // connection; it closes with the application after them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
