#include "kovaapplication.h"

#include "kxmessages.h"

TKovaApplication::TKovaApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationDisplayName(QStringLiteral("Kova ERP"));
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
