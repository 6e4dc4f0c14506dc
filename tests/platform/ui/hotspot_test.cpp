/*
 * Drives a qui::HotSpot with real mouse events from QTest. A hotspot shows a pointing-hand cursor
 * and its hint as a tooltip with no label text, and it emits clicked only for a left press and
 * release inside it. Once marked unavailable, it switches to the forbidden cursor with the reason
 * as its tooltip. Whether an unavailable spot still emits clicked depends on setTestsCursor, and
 * setAvailable makes it clickable again.
 */
#include "platform/ui/hotspot.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

TEST(HotSpot, HandCursorHintAndClicks)
{
    qui::HotSpot spot;
    spot.setGeometry(306, 70, 148, 148);
    spot.setHint(QStringLiteral("سهام های تحت بررسی شما در اینجا قراردارند."));
    // setHint puts the string into the tooltip only; the button text stays empty.
    EXPECT_TRUE(spot.text().isEmpty());
    EXPECT_EQ(spot.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(spot.toolTip(), QStringLiteral("سهام های تحت بررسی شما در اینجا قراردارند."));

    int clicks = 0;
    QObject::connect(&spot, &qui::HotSpot::clicked, [&] { ++clicks; });
    QTest::mouseClick(&spot, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    // The right button is ignored, so the count stays at one.
    QTest::mouseClick(&spot, Qt::RightButton);
    EXPECT_EQ(clicks, 1);
    // Pressed inside, released outside: no click.
    QTest::mousePress(&spot, Qt::LeftButton, {}, QPoint(10, 10));
    // The point 500,500 lies outside the 148 by 148 spot, so this release ends the press without a
    // click.
    QTest::mouseRelease(&spot, Qt::LeftButton, {}, QPoint(500, 500));
    EXPECT_EQ(clicks, 1);
}

TEST(HotSpot, UnavailableIgnoresClicksOnlyWhenItTestsItsCursor)
{
    const QString reason = QStringLiteral("بعلت بروز مشکل در شبکه موقتا این گزینه غیر فعال می باشد.");
    struct Case { bool testsCursor; bool unavailable; int clicks; };
    // Only a spot that tests its cursor and is also unavailable drops the click. A spot that does
    // not test its cursor still emits clicked while it shows the forbidden cursor.
    const Case cases[] = {{true, true, 0}, {true, false, 1}, {false, true, 1}, {false, false, 1}};
    for (const Case &c : cases) {
        qui::HotSpot spot;
        spot.resize(76, 63);
        spot.setHint(QStringLiteral("حساب کاربری"));
        spot.setTestsCursor(c.testsCursor);
        if (c.unavailable) {
            spot.setUnavailable(reason);
            EXPECT_EQ(spot.cursor().shape(), Qt::ForbiddenCursor);
            EXPECT_EQ(spot.toolTip(), reason);
        }
        int clicks = 0;
        QObject::connect(&spot, &qui::HotSpot::clicked, [&] { ++clicks; });
        QTest::mouseClick(&spot, Qt::LeftButton);
        EXPECT_EQ(clicks, c.clicks) << c.testsCursor << c.unavailable;
    }

    qui::HotSpot spot;
    spot.resize(10, 10);
    spot.setTestsCursor(true);
    spot.setUnavailable(reason);
    // setAvailable after setUnavailable restores clicking even though the spot still tests its
    // cursor.
    spot.setAvailable(QStringLiteral("ارسال تیکت"));
    int clicks = 0;
    QObject::connect(&spot, &qui::HotSpot::clicked, [&] { ++clicks; });
    QTest::mouseClick(&spot, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

} // namespace
