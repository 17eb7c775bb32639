#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;

// The small month calendar that pops up at the mouse pointer.
class TmanKxCalendario : public QDialog {
    Q_OBJECT
public:
    explicit TmanKxCalendario(QWidget* parent = nullptr);
    ~TmanKxCalendario() override;

    QCalendarWidget* MonthCalendar;
};

// Shows the calendar on date (left edge at `left`, or at the pointer when 0;
// top just below the pointer) and answers the date it shows when closed. A
// double-click on a day closes it.
QDate EscolheData(int left, const QDate& date);
