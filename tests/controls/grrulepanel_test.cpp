/*
 * Checks TGRRulePanel, a ruler widget: its default size, spacing and colours, the ticks it
 * computes from Space and Interval in both orientations, and the colours it paints. Ticks()
 * exposes the computed geometry, so positions can be checked without painting. render() into a
 * QImage checks the pixels.
 */
#include "grrulepanel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

namespace {

TEST(GRRulePanel, DefaultsAndColours)
{
    TGRRulePanel rule;
    EXPECT_EQ(rule.width(), 100);
    EXPECT_EQ(rule.height(), 35);
    EXPECT_EQ(rule.Space(), 16);
    EXPECT_EQ(rule.Interval(), 5);
    EXPECT_EQ(rule.Orientation(), TGRRuleOrientation::rhHorizontal);
    // The layouts keep colours as BGR integers: 16711680 is blue, 255 red.
    EXPECT_EQ(TGRRulePanel::ToQColor(rule.SpaceColor()), QColor(0, 0, 255));
    EXPECT_EQ(TGRRulePanel::ToQColor(rule.IntervalColor()), QColor(255, 0, 0));
}

// Each tick sits at number × space along the ruler, for positions below the ruler's length. It
// runs from 2 pixels inside the bottom or right edge inward: 10 pixels long normally, 20 when its
// number is a nonzero multiple of interval. For example, width 100 and space 10 give numbers 0 to
// 9, and interval 3 makes 3, 6 and 9 long. Height 61 includes position 60.
TEST(GRRulePanel, TicksFollowSpaceAndInterval)
{
    struct Case {
        TGRRuleOrientation orientation;
        QSize size;
        int space;
        int interval;
        int count;
        QList<int> longOnes;
    };
    const Case cases[] = {
        // 0, 16, ..., 96: seven ticks; the fifth step is long, zero is not.
        {TGRRuleOrientation::rhHorizontal, {100, 35}, 16, 5, 7, {5}},
        {TGRRuleOrientation::rhHorizontal, {100, 35}, 10, 3, 10, {3, 6, 9}},
        {TGRRuleOrientation::rhVertical, {40, 61}, 10, 2, 7, {2, 4, 6}},
        // An interval of zero numbers nothing.
        {TGRRuleOrientation::rhVertical, {40, 30}, 10, 0, 3, {}},
    };
    for (const Case& c : cases) {
        TGRRulePanel rule;
        rule.resize(c.size);
        rule.SetOrientation(c.orientation);
        rule.SetSpace(c.space);
        rule.SetInterval(c.interval);
        const auto ticks = rule.Ticks();
        ASSERT_EQ(ticks.size(), c.count) << c.space << "/" << c.interval;
        QList<int> longOnes;
        for (const auto& tick : ticks) {
            if (tick.longTick)
                longOnes.append(tick.number);
            const int length = tick.longTick ? 20 : 10;
            if (c.orientation == TGRRuleOrientation::rhHorizontal) {
                EXPECT_EQ(tick.from, QPoint(tick.number * c.space, c.size.height() - 2));
                EXPECT_EQ(tick.to, QPoint(tick.number * c.space, c.size.height() - length));
            } else {
                EXPECT_EQ(tick.from, QPoint(c.size.width() - 2, tick.number * c.space));
                EXPECT_EQ(tick.to, QPoint(c.size.width() - length, tick.number * c.space));
            }
        }
        EXPECT_EQ(longOnes, c.longOnes);
    }
}

// On the default 100×35 panel, short tick 1 at x = 10 runs from y 33 up to y 25. So y 30 lies on
// it and y 20 does not. Long tick 2 at x = 20 reaches up to y 15, so y 20 lies on it.
TEST(GRRulePanel, PaintsTicksInTheirColours)
{
    TGRRulePanel rule;
    rule.SetSpace(10);
    rule.SetInterval(2);
    QImage image(rule.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    rule.render(&image);
    // Tick 1 is short and blue, from the bottom up to height - 10.
    EXPECT_EQ(QColor(image.pixel(10, 35 - 5)), QColor(0, 0, 255));
    EXPECT_NE(QColor(image.pixel(10, 35 - 15)), QColor(0, 0, 255));
    // Tick 2 is long and red.
    EXPECT_EQ(QColor(image.pixel(20, 35 - 15)), QColor(255, 0, 0));
}

}  // namespace
