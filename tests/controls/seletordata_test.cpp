#include "kxseletordata.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A click on the arrow at the right end of a date edit opens its calendar.
void AbreCalendario(QDateEdit* edit)
{
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(edit->width() - 6, edit->height() / 2));
    QApplication::processEvents();
}

// A date edit nobody set opens its calendar on the current month, not on
// January 2000; a date it holds opens on its own month.
TEST(SeletorDeDatas, OpensOnTheCurrentMonthUnlessTheEditHoldsADate)
{
    KxInstalaSeletorDeDatas();
    QDateEdit edit;
    edit.setCalendarPopup(true);
    auto* calendario = new QCalendarWidget;
    edit.setCalendarWidget(calendario);
    edit.resize(160, edit.sizeHint().height());
    edit.show();
    QApplication::setActiveWindow(&edit);

    AbreCalendario(&edit);
    ASSERT_TRUE(calendario->isVisible());
    const QDate hoje = QDate::currentDate();
    EXPECT_EQ(calendario->yearShown(), hoje.year());
    EXPECT_EQ(calendario->monthShown(), hoje.month());
    EXPECT_EQ(edit.date(), QDate(2000, 1, 1)) << "the value stays the screen's";
    calendario->window()->hide();

    edit.setDate(QDate(2024, 5, 10));
    AbreCalendario(&edit);
    EXPECT_EQ(calendario->yearShown(), 2024);
    EXPECT_EQ(calendario->monthShown(), 5);
    calendario->window()->hide();
}

} // namespace
