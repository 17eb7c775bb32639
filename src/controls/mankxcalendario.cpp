#include "mankxcalendario.h"

#include <QCalendarWidget>
#include <QCursor>
#include <QVBoxLayout>

TmanKxCalendario::TmanKxCalendario(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("manKxCalendario"));
    setWindowTitle(QStringLiteral("Calendario"));
    resize(191, 154);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    MonthCalendar = new QCalendarWidget(this);
    MonthCalendar->setObjectName(QStringLiteral("MonthCalendar"));
    MonthCalendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    layout->addWidget(MonthCalendar);
    // Fires on the days only, never on the month title.
    connect(MonthCalendar, &QCalendarWidget::activated, this, [this] { close(); });
}

TmanKxCalendario::~TmanKxCalendario() = default;

QDate EscolheData(int left, const QDate& date)
{
    TmanKxCalendario calendario;
    const QPoint pointer = QCursor::pos();
    calendario.move(left == 0 ? pointer.x() : left, pointer.y() + 7);
    if (date.isValid())
        calendario.MonthCalendar->setSelectedDate(date);
    calendario.exec();
    return calendario.MonthCalendar->selectedDate();
}
