// Kova ERP entry point: the application object, then the shell's start-up
// (main data module, database, login, main window) and the message loop.
#include "kovaapplication.h"
#include "kovastartup.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxvalues.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    TKovaApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kova"));
    QCoreApplication::setApplicationName(QStringLiteral("KovaERP"));
    KxRegisterValueTypes();

    try {
        if (!KovaIniciaPrograma())
            return 0;
    } catch (const EKxAbort&) {
        return 1;
    } catch (const EKxError& e) {
        Mensagem(e.Message(), 0);
        return 1;
    }
    return app.exec();
}
