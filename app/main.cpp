// Kova ERP entry point: the application object, the areas' screens, then the
// shell's start-up (main data module, database, login, main window) and the
// message loop.
#include "compras.h"
#include "financescreens.h"
#include "kovaapplication.h"
#include "kovastartup.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxvalues.h"
#include "payablesscreens.h"
#include "nfescreens.h"
#include "printingscreens.h"
#include "receivablesscreens.h"
#include "registersscreens.h"
#include "salesscreens.h"
#include "stockscreens.h"
#include "taxscreens.h"
#include "vendas.h"
#include "faturamento.h"
#include "invoicingscreens.h"
#include "workflowscreens.h"

#include <QCoreApplication>
#include <QEvent>

int main(int argc, char** argv)
{
    TKovaApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kova"));
    QCoreApplication::setApplicationName(QStringLiteral("KovaERP"));
    KxRegisterValueTypes();
    // The areas' screens, before the shell builds its actions from them.
    RegisterWorkflowScreens();
    RegisterRegistersScreens();
    RegisterTaxScreens();
    RegisterStockScreens();
    RegisterFinanceScreens();
    RegisterReceivablesScreens();
    RegisterPayablesScreens();
    RegisterPrintingScreens();
    RegisterNfeScreens();
    RegisterSalesScreens();
    RegisterInvoicingScreens();
    InstalaCompras();
    InstalaVendas();
    InstalaFaturamento();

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
