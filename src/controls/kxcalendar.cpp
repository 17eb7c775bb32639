#include "kxcalendar.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QToolButton>

namespace kxcalendar {

// Weekday numbered 1 = Sunday .. 7 = Saturday.
int SundayBased(int qtDay)
{
    return qtDay % 7 + 1;
}

QString LongMonthName(int month)
{
    QString name = QLocale(QLocale::Portuguese, QLocale::Brazil).standaloneMonthName(month, QLocale::LongFormat);
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

} // namespace kxcalendar

using namespace kxcalendar;

THoliday& THolidays::Add(int day, int month)
{
    THoliday holiday;
    holiday.Day = day;
    holiday.Month = month;
    m_items.append(holiday);
    return m_items.last();
}

bool THolidays::Contains(int day, int month) const
{
    for (const THoliday& h : m_items) {
        if (h.Day == day && h.Month == month)
            return true;
    }
    return false;
}

TKxCalendar::TKxCalendar(QWidget* parent)
    : QWidget(parent)
    , m_date(QDate::currentDate())
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    TitleFont.setBold(true);
    m_firstDay = QLocale::system().firstDayOfWeek();
    const Qt::ArrowType arrows[4] = {Qt::LeftArrow, Qt::LeftArrow, Qt::RightArrow, Qt::RightArrow};
    const char* hints[4] = {"Ano anterior", "Mês anterior", "Próximo mês", "Próximo ano"};
    for (int i = 0; i < 4; ++i) {
        m_buttons[i] = new QToolButton(this);
        m_buttons[i]->setAutoRaise(true);
        m_buttons[i]->setArrowType(arrows[i]);
        m_buttons[i]->setToolTip(QString::fromUtf8(hints[i]));
        m_buttons[i]->setFixedSize(22, 20);
        m_buttons[i]->setFocusPolicy(Qt::NoFocus);
    }
    // Holding a month button repeats the move.
    for (int i : {1, 2}) {
        m_buttons[i]->setAutoRepeat(true);
        m_buttons[i]->setAutoRepeatDelay(500);
        m_buttons[i]->setAutoRepeatInterval(200);
    }
    connect(m_buttons[0], &QToolButton::clicked, this, [this] { PrevYear(); });
    connect(m_buttons[1], &QToolButton::clicked, this, [this] { PrevMonth(); });
    connect(m_buttons[2], &QToolButton::clicked, this, [this] { NextMonth(); });
    connect(m_buttons[3], &QToolButton::clicked, this, [this] { NextYear(); });

    m_monthMenu = new QMenu(this);
    for (int month = 1; month <= 12; ++month) {
        QAction* action = m_monthMenu->addAction(LongMonthName(month));
        connect(action, &QAction::triggered, this, [this, month] { ChooseMonth(month); });
    }
    // Arrows only: the keys stay with the calendar, which hides the spinner on any key.
    m_yearSpinner = new QSpinBox(this);
    m_yearSpinner->setRange(1800, 9999);
    m_yearSpinner->setFocusPolicy(Qt::NoFocus);
    m_yearSpinner->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    m_yearSpinner->hide();
    connect(m_yearSpinner, &QSpinBox::valueChanged, this, [this](int year) { YearSpun(year); });
    Recalc();
}

void TKxCalendar::SetDate(const QDate& value)
{
    if (value == m_date || !value.isValid())
        return;
    m_date = value;
    update();
}

void TKxCalendar::SetHolidays(const THolidays& value)
{
    m_holidays = value;
    update();
}

void TKxCalendar::SetColors(const TKxCalendarColors& value)
{
    m_colors = value;
    update();
}

void TKxCalendar::SetFirstDayOfWeek(int value)
{
    m_firstDay = value;
    update();
}

void TKxCalendar::SetShowToday(bool value)
{
    m_showToday = value;
    Recalc();
}

void TKxCalendar::SetShowWeekNumbers(bool value)
{
    m_showWeekNumbers = value;
    Recalc();
}

void TKxCalendar::SetShowTitle(bool value)
{
    m_showTitle = value;
    Recalc();
}

void TKxCalendar::SetCellWidth(int value)
{
    m_cellWidth = value;
    Recalc();
}

void TKxCalendar::SetCellHeight(int value)
{
    m_cellHeight = value;
    Recalc();
}

void TKxCalendar::SetCanChangeMonthYear(bool value)
{
    m_canChange = value;
    PlaceButtons();
}

void TKxCalendar::Recalc()
{
    setFixedSize(Columns() * m_cellWidth + 10, Rows() * m_cellHeight + 6);
    PlaceButtons();
    update();
}

void TKxCalendar::PlaceButtons()
{
    const bool visible = m_canChange && m_showTitle;
    const int y = m_cellHeight - 10;
    const int xs[4] = {3, 26, width() - 48, width() - 25};
    for (int i = 0; i < 4; ++i) {
        m_buttons[i]->move(xs[i], y);
        m_buttons[i]->setVisible(visible);
    }
}

QRect TKxCalendar::DayCell(int row, int weekday) const
{
    const int left = (m_showWeekNumbers ? weekday + 1 : weekday) * m_cellWidth + 5;
    const int top = m_cellHeight * (row + (m_showTitle ? 3 : 1));
    return QRect(left, top, m_cellWidth, m_cellHeight);
}

int TKxCalendar::FirstCell() const
{
    const QDate first(m_date.year(), m_date.month(), 1);
    const int f = SundayBased(first.dayOfWeek()) - SundayBased(m_firstDay);
    return f > 0 ? f : f + 7;
}

QVector<QDate> TKxCalendar::GridDates() const
{
    const QDate first(m_date.year(), m_date.month(), 1);
    const QDate start = first.addDays(-(FirstCell()));
    QVector<QDate> dates;
    for (int i = 0; i < 42; ++i)
        dates << start.addDays(i);
    return dates;
}

int TKxCalendar::WeekNumber(const QDate& date, int firstDayOfWeek)
{
    const int w = SundayBased(firstDayOfWeek);
    const QDate j(date.year(), 1, 1);
    const int wj = SundayBased(j.dayOfWeek());
    const int a = (w - wj + 7) % 7;
    const int o = a < 4 ? 7 - a : wj - w + 6;
    int week = int((o + j.daysTo(date) + 1) / 7);
    if (week == 53 && WeekNumber(date.addDays(7), firstDayOfWeek) == 2)
        week = 1;
    return week;
}

QDate TKxCalendar::AddMonthsKeepDay(const QDate& date, int months)
{
    const QDate first = QDate(date.year(), date.month(), 1).addMonths(months);
    return QDate(first.year(), first.month(), qMin(date.day(), first.daysInMonth()));
}

bool TKxCalendar::DateAllowed(const QDate& date) const
{
    if (!date.isValid())
        return false;
    if (MinDate.isValid() && date < MinDate)
        return false;
    if (MaxDate.isValid() && date > MaxDate)
        return false;
    if (!m_canChange && (date.month() != m_date.month() || date.year() != m_date.year()))
        return false;
    return true;
}

bool TKxCalendar::ChangeDate(bool moveMouse, bool resetBlock, const QDate& date)
{
    if (!DateAllowed(date))
        return false;
    if (resetBlock) {
        m_blockStart = QDate();
        m_blockEnd = QDate();
    }
    const QDate previous = m_date;
    m_date = date;
    update();
    if (moveMouse && (previous.month() != date.month() || previous.year() != date.year())) {
        const QVector<QDate> dates = GridDates();
        const int at = int(dates.indexOf(date));
        if (at >= 0)
            QCursor::setPos(mapToGlobal(DayCell(at / 7, at % 7).center()));
    }
    if (m_yearSpinner->isVisible() && m_yearSpinner->value() != date.year()) {
        const QSignalBlocker blocker(m_yearSpinner);
        m_yearSpinner->setValue(date.year());
    }
    if (OnDateChange)
        OnDateChange(this, previous, date);
    if (resetBlock && SelectType == stBlockSelect) {
        m_blockStart = date;
        m_blockEnd = date;
    }
    return true;
}

QColor TKxCalendar::DayColor(const QDate& date) const
{
    if (date.month() != m_date.month() || date.year() != m_date.year())
        return m_colors.TrailingDasyColor;
    if (m_holidays.Contains(date.day(), date.month()))
        return m_colors.HolidayColor;
    if (date.dayOfWeek() == Qt::Sunday)
        return m_colors.MarkColor;
    return palette().color(QPalette::WindowText);
}

QString TKxCalendar::TitleMonthText() const
{
    return LongMonthName(m_date.month());
}

QRect TKxCalendar::TitleMonthRect() const
{
    if (!m_showTitle)
        return QRect();
    const QFontMetrics metrics(TitleFont);
    return QRect(46, 0, metrics.horizontalAdvance(TitleMonthText()), 2 * m_cellHeight);
}

QRect TKxCalendar::TitleYearRect() const
{
    if (!m_showTitle || !ShowYear)
        return QRect();
    const QFontMetrics metrics(TitleFont);
    const int left = 46 + metrics.horizontalAdvance(TitleMonthText() + QStringLiteral(", "));
    return QRect(left, 0, metrics.horizontalAdvance(QString::number(m_date.year())), 2 * m_cellHeight);
}

void TKxCalendar::ChooseMonth(int month)
{
    if (month < 1 || month > 12)
        return;
    ChangeDate(false, true, AddMonthsKeepDay(m_date, month - m_date.month()));
}

void TKxCalendar::ShowYearSpinner()
{
    const QRect year = TitleYearRect();
    {
        const QSignalBlocker blocker(m_yearSpinner);
        m_yearSpinner->setValue(m_date.year());
    }
    const int height = qMin(m_yearSpinner->sizeHint().height(), 2 * m_cellHeight);
    const int width = qMax(m_yearSpinner->sizeHint().width(), 60);
    m_yearSpinner->setGeometry(year.right() + 4, year.center().y() - height / 2, width, height);
    m_yearSpinner->show();
    m_yearSpinner->raise();
}

void TKxCalendar::HideYearSpinner()
{
    m_yearSpinner->hide();
}

void TKxCalendar::YearSpun(int year)
{
    if (!ChangeDate(false, true, AddMonthsKeepDay(m_date, (year - m_date.year()) * 12))) {
        const QSignalBlocker blocker(m_yearSpinner);
        m_yearSpinner->setValue(m_date.year());
    }
}

void TKxCalendar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int c = m_cellWidth;
    const int h = m_cellHeight;
    p.fillRect(rect(), m_colors.BkColor);
    int y = 0;
    QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    if (m_showTitle) {
        p.fillRect(QRect(0, 0, width(), 2 * h), m_colors.TitleColor);
        QString title = TitleMonthText();
        if (ShowYear)
            title += QStringLiteral(", ") + QString::number(m_date.year());
        QFont titleFont = TitleFont;
        p.setFont(titleFont);
        p.setPen(Qt::white);
        p.drawText(QRect(46, 0, width() - 92, 2 * h), Qt::AlignLeft | Qt::AlignVCenter, title);
        y = 2 * h;
    }
    // Weekday row.
    p.setFont(TextFont);
    p.setPen(m_colors.TitleColor);
    p.drawLine(5, y + h - 1, width() - 5, y + h - 1);
    for (int k = 0; k < 7; ++k) {
        const int day = (m_firstDay - 1 + k) % 7 + 1;
        const QRect cell((m_showWeekNumbers ? k + 1 : k) * c + 5, y, c, h);
        p.drawText(cell, Qt::AlignCenter, locale.dayName(day, QLocale::ShortFormat).left(3));
    }
    // Days.
    const QVector<QDate> dates = GridDates();
    const QDate blockFrom = qMin(m_blockStart, m_blockEnd);
    const QDate blockTo = qMax(m_blockStart, m_blockEnd);
    for (int i = 0; i < 42; ++i) {
        const QDate d = dates[i];
        const QRect cell = DayCell(i / 7, i % 7);
        const bool inBlock = SelectType == stBlockSelect && m_blockStart.isValid() && d >= blockFrom && d <= blockTo;
        QColor colour = DayColor(d);
        if (d == m_date || inBlock) {
            const QRect shape = cell.adjusted(2, 2, -2, -2);
            p.setPen(m_colors.TitleColor);
            p.setBrush(TransparentCursor ? Qt::NoBrush : QBrush(m_colors.TitleColor));
            if (SelectedShape == ssEllipse)
                p.drawEllipse(shape);
            else
                p.drawRect(shape);
            p.setBrush(Qt::NoBrush);
            if (d.month() != m_date.month())
                colour = m_colors.TrailingDasyColor;
            else
                colour = TransparentCursor ? QColor(Qt::black) : QColor(Qt::white);
        }
        p.setPen(colour);
        p.drawText(cell, Qt::AlignCenter, QString::number(d.day()));
    }
    const QDate today = QDate::currentDate();
    if (ShowTodayCircle && today.month() == m_date.month() && today.year() == m_date.year()) {
        const int at = int(dates.indexOf(today));
        if (at >= 0) {
            p.setPen(QPen(m_colors.CircleColor, 3));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(DayCell(at / 7, at % 7).adjusted(-1, -1, 1, 1));
        }
    }
    if (m_showWeekNumbers) {
        p.setPen(m_colors.TitleColor);
        p.drawLine(c - 1, DayCell(0, 0).top(), c - 1, DayCell(5, 0).bottom());
        for (int r = 0; r < 6; ++r)
            p.drawText(QRect(5, DayCell(r, 0).top(), c - 6, h), Qt::AlignCenter,
                       QString::number(WeekNumber(dates[r * 7], m_firstDay)));
    }
    if (m_showToday) {
        const int top = (Rows() - 1) * h;
        p.setPen(m_colors.TitleColor);
        p.drawLine(5, top, width() - 5, top);
        p.setPen(QPen(m_colors.CircleColor, 3));
        p.drawEllipse(QRect(8, top + 3, c - 6, h - 6));
        QFont bold = TextFont;
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRect(c + 10, top, width() - c - 10, h), Qt::AlignLeft | Qt::AlignVCenter,
                   TodayString + today.toString(QStringLiteral("dd/MM/yyyy")));
    }
    if (BorderSingle) {
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TKxCalendar::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool block = SelectType == stBlockSelect;
    HideYearSpinner();
    QDate target;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (block) {
            if (OnBlockSelect)
                OnBlockSelect(this);
        } else if (OnDateSelect) {
            OnDateSelect(this);
        }
        return;
    case Qt::Key_Space:
        ChangeDate(false, true, QDate::currentDate());
        if (block && OnBlockSelect)
            OnBlockSelect(this);
        return;
    case Qt::Key_PageUp:
        if (m_canChange)
            target = AddMonthsKeepDay(m_date, ctrl ? 12 : 1);
        break;
    case Qt::Key_PageDown:
        if (m_canChange)
            target = AddMonthsKeepDay(m_date, ctrl ? -12 : -1);
        break;
    case Qt::Key_Left:
        target = m_date.addDays(-1);
        break;
    case Qt::Key_Right:
        target = m_date.addDays(1);
        break;
    case Qt::Key_Up:
        target = m_date.addDays(-7);
        break;
    case Qt::Key_Down:
        target = m_date.addDays(7);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (!target.isValid())
        return;
    const bool arrow = event->key() != Qt::Key_PageUp && event->key() != Qt::Key_PageDown;
    const bool extend = block && shift && arrow;
    if (extend && !m_blockStart.isValid())
        m_blockStart = m_date;
    if (ChangeDate(false, !extend, target) && block)
        m_blockEnd = m_date;
}

QDate TKxCalendar::DateAt(const QPoint& point) const
{
    const QVector<QDate> dates = GridDates();
    for (int i = 0; i < 42; ++i) {
        if (DayCell(i / 7, i % 7).contains(point))
            return dates[i];
    }
    return QDate();
}

void TKxCalendar::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    const QPoint at = event->position().toPoint();
    if (m_canChange && TitleMonthRect().contains(at)) {
        HideYearSpinner();
        m_monthMenu->popup(mapToGlobal(TitleMonthRect().bottomLeft()));
        return;
    }
    if (m_canChange && TitleYearRect().contains(at)) {
        ShowYearSpinner();
        return;
    }
    HideYearSpinner();
    if (m_showToday && event->position().y() >= (Rows() - 1) * m_cellHeight) {
        ChangeDate(false, true, QDate::currentDate());
        return;
    }
    const QDate date = DateAt(event->position().toPoint());
    if (!date.isValid())
        return;
    const bool sameMonth = date.month() == m_date.month() && date.year() == m_date.year();
    if (!ChangeDate(SelectType == stBlockSelect, true, date))
        return;
    if (SelectType == stDateSelect) {
        if (sameMonth && OnDateSelect)
            OnDateSelect(this);
    } else {
        m_dragging = true;
    }
}

void TKxCalendar::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    const QDate date = DateAt(event->position().toPoint());
    if (date.isValid() && date != m_date && ChangeDate(false, false, date))
        m_blockEnd = date;
}

void TKxCalendar::mouseReleaseEvent(QMouseEvent*)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    if (OnBlockSelect)
        OnBlockSelect(this);
}
