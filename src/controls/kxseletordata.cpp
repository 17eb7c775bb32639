#include "kxseletordata.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDate>
#include <QDateTimeEdit>
#include <QEvent>
#include <QPointer>

namespace kxseletordata {

// The date a date edit shows before anything sets it.
const QDate kPadraoDoToolkit(2000, 1, 1);

class TSeletorNoMesAtual final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto* calendario = qobject_cast<QCalendarWidget*>(watched);
        if (!calendario || calendario->selectedDate() != kPadraoDoToolkit)
            return false;
        // Only the pop-up of a date edit: a calendar a screen shows as such keeps its page.
        for (QWidget* w = calendario->parentWidget(); w; w = w->parentWidget()) {
            if (qobject_cast<QDateTimeEdit*>(w)) {
                const QDate hoje = QDate::currentDate();
                calendario->setCurrentPage(hoje.year(), hoje.month());
                break;
            }
        }
        return false;
    }
};

QPointer<TSeletorNoMesAtual> g_instalado;

} // namespace kxseletordata

void KxInstalaSeletorDeDatas()
{
    if (!qApp || kxseletordata::g_instalado)
        return;
    kxseletordata::g_instalado = new kxseletordata::TSeletorNoMesAtual(qApp);
    qApp->installEventFilter(kxseletordata::g_instalado);
}
