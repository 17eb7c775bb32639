#pragma once

#include <QColor>
#include <QDate>
#include <QFont>
#include <QString>
#include <QVector>
#include <QWidget>
#include <functional>

class QMenu;
class QSpinBox;
class QToolButton;

// A day and month that repeats every year.
struct THoliday {
    int Day = 1;
    int Month = 1;
    QString Name;
};

class THolidays {
public:
    THoliday& Add(int day, int month);
    void Clear() { m_items.clear(); }
    int Count() const { return m_items.size(); }
    const THoliday& Item(int index) const { return m_items.at(index); }
    bool Contains(int day, int month) const;

private:
    QVector<THoliday> m_items;
};

struct TKxCalendarColors {
    QColor BkColor = QColor(255, 255, 225);       // clInfoBk
    QColor TitleColor = QColor(0, 0, 128);        // clNavy
    QColor CircleColor = Qt::red;
    QColor HolidayColor = Qt::red;
    QColor MarkColor = Qt::red;
    QColor SelectedColor = QColor(0, 128, 0);     // kept, not painted
    QColor TrailingDasyColor = QColor(192, 192, 192);
};

enum TKxSelectedShape { ssEllipse, ssRectangle };
enum TKxSelectType { stDateSelect, stBlockSelect };

// The month calendar of the register screens: a title with month and year
// buttons, the weekday row, six weeks of days with the holidays coloured,
// optional week numbers and a line showing today.
class TKxCalendar : public QWidget {
    Q_OBJECT
public:
    explicit TKxCalendar(QWidget* parent = nullptr);

    QDate Date() const { return m_date; }
    // A different date is stored and repainted (no event).
    void SetDate(const QDate& value);
    THolidays& Holidays() { return m_holidays; }
    void SetHolidays(const THolidays& value);
    TKxCalendarColors Colors() const { return m_colors; }
    void SetColors(const TKxCalendarColors& value);

    // 1 = Monday .. 7 = Sunday, as Qt::DayOfWeek.
    int FirstDayOfWeek() const { return m_firstDay; }
    void SetFirstDayOfWeek(int value);
    bool ShowToday() const { return m_showToday; }
    void SetShowToday(bool value);
    bool ShowTodayCircle = true;
    bool ShowWeekNumbers() const { return m_showWeekNumbers; }
    void SetShowWeekNumbers(bool value);
    bool ShowYear = true;
    bool ShowTitle() const { return m_showTitle; }
    void SetShowTitle(bool value);
    QString TodayString = QStringLiteral("Hoje: ");
    int CellWidth() const { return m_cellWidth; }
    void SetCellWidth(int value);
    int CellHeight() const { return m_cellHeight; }
    void SetCellHeight(int value);
    TKxSelectType SelectType = stDateSelect;
    bool CanChangeMonthYear() const { return m_canChange; }
    void SetCanChangeMonthYear(bool value);
    TKxSelectedShape SelectedShape = ssEllipse;
    bool TransparentCursor = false;
    bool BorderSingle = false;
    QDate MinDate;  // null: no bound
    QDate MaxDate;
    QFont TextFont;
    QFont TitleFont;

    std::function<void(TKxCalendar*)> OnDateSelect;
    std::function<void(TKxCalendar*)> OnBlockSelect;
    std::function<void(TKxCalendar*, const QDate& from, const QDate& to)> OnDateChange;

    QDate BlockStart() const { return m_blockStart; }
    QDate BlockEnd() const { return m_blockEnd; }

    // The allowed date becomes current (moving the block unless kept); false when refused.
    virtual bool ChangeDate(bool moveMouse, bool resetBlock, const QDate& date);
    virtual bool DateAllowed(const QDate& date) const;
    void NextMonth() { ChangeDate(false, true, AddMonthsKeepDay(m_date, 1)); }
    void PrevMonth() { ChangeDate(false, true, AddMonthsKeepDay(m_date, -1)); }
    void NextYear() { ChangeDate(false, true, AddMonthsKeepDay(m_date, 12)); }
    void PrevYear() { ChangeDate(false, true, AddMonthsKeepDay(m_date, -12)); }

    // Geometry of the grid.
    int Columns() const { return m_showWeekNumbers ? 8 : 7; }
    int Rows() const { return (m_showTitle ? 9 : 7) + (m_showToday ? 1 : 0); }
    QRect DayCell(int row, int weekday) const;
    // The 42 dates of the shown month's grid.
    QVector<QDate> GridDates() const;
    // Cell number (1..7) of the first day of the month.
    int FirstCell() const;
    // Week number of a date for a first weekday (1 = Monday .. 7 = Sunday).
    static int WeekNumber(const QDate& date, int firstDayOfWeek);
    // The same day months later, cut to the target month's length.
    static QDate AddMonthsKeepDay(const QDate& date, int months);
    // The colour a day's number is painted in.
    QColor DayColor(const QDate& date) const;

    // Where the title shows the month's name and the year (empty when not shown).
    QRect TitleMonthRect() const;
    QRect TitleYearRect() const;
    // The pop-up menu of the twelve months and the year spinner of the title.
    QMenu* MonthMenu() const { return m_monthMenu; }
    QSpinBox* YearSpinner() const { return m_yearSpinner; }
    // The chosen month in the same year, the day cut to the month's length.
    void ChooseMonth(int month);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Recalc();
    void PlaceButtons();
    QString TitleMonthText() const;
    void ShowYearSpinner();
    void HideYearSpinner();
    void YearSpun(int year);
    QDate DateAt(const QPoint& point) const;

    QDate m_date;
    QDate m_blockStart, m_blockEnd;
    bool m_dragging = false;
    THolidays m_holidays;
    TKxCalendarColors m_colors;
    int m_firstDay = Qt::Sunday;
    bool m_showToday = true;
    bool m_showWeekNumbers = false;
    bool m_showTitle = true;
    int m_cellWidth = 28;
    int m_cellHeight = 22;
    bool m_canChange = true;
    QToolButton* m_buttons[4] = {};
    QMenu* m_monthMenu = nullptr;
    QSpinBox* m_yearSpinner = nullptr;
};
