/*
 * Tests the qchart Chart wrapper over Qt Charts with GoogleTest: value labels, how bottom-axis
 * labels are thinned, line gaps, legend check boxes, hover hit testing, saving pictures as JPEG,
 * rebuilt copies, colour lists, OHLC days, the shaded plot wall, and changes that wait until the
 * chart shows or is read. The helpers make a sized, shown chart, count the non-empty QLineSeries
 * inside the underlying QChart, and compare colours within a tolerance. Most tests read geometry
 * back through pointPosition and then sample pixels from picture(), so layout must first happen
 * through show(), refresh() or processEvents(). The later tests build pairs of charts, one that
 * creates Qt's chart at once through qtChart() and one left to the event loop, and require equal
 * axes and pixel-identical pictures.
 */
#include "platform/ui/charts/chart.h"
#include "platform/ui/charts/chartpicture.h"
#include "platform/ui/charts/colors.h"

#include <QApplication>
#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImageReader>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPieSeries>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QValueAxis>

#include <gtest/gtest.h>

using namespace qchart;

namespace {

// A chart of a fixed size, laid out and ready to read back.
std::unique_ptr<Chart> makeChart(int width = 800, int height = 500)
{
    auto chart = std::make_unique<Chart>();
    chart->resize(width, height);
    // Showing matters: the off-screen tests below check that changes reach Qt Charts only when the
    // chart shows or is read, so a shown chart lets each test read positions and labels straight
    // away.
    chart->show();
    return chart;
}

// Counts the QLineSeries in Qt's chart that hold at least one point. A LineSeries with one gap is
// expected to yield 2, and the same series with no gap yields 1, so this count stands for the
// number of drawn pieces; empty QLineSeries are left out of the count.
int lineItems(const Chart &chart)
{
    int n = 0;
    for (QAbstractSeries *s : chart.qtChart()->series()) {
        if (auto *line = qobject_cast<QLineSeries *>(s); line && line->count() > 0)
            ++n;
    }
    return n;
}

// Compares red, green and blue channel by channel and ignores alpha. With the default tolerance of
// 10, (100,100,100) against (108,95,110) passes, but a difference of 11 in any one channel fails.
bool near(const QColor &a, const QColor &b, int tolerance = 10)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Four bars, and the label of index 2 is hidden, so drawnLabels should hold three entries whose
// indexes are 0, 1 and 3, and not 0, 1 and 2.
TEST(Chart, ValueLabelsShowOurFormatsAndPointTexts)
{
    auto chart = makeChart();
    BarSeries *bars = chart->addBars(QStringLiteral("Series1"), QStringLiteral("q1"), Qt::blue);
    // The plain value is formatted with thousands separators and keeps its sign, so -1234567 below
    // is expected to read "-1,234,567".
    bars->append(1, 1250, QStringLiteral("1397"));
    bars->append(2, -1234567, QStringLiteral("1398"));
    bars->append(3, 2000, QStringLiteral("1399"));
    bars->append(4, 900, QStringLiteral("1400"));
    bars->setLabelsVisible(true);
    // A point text replaces the formatted value of point 0, and its "\r\n" is expected to come out
    // as a single "\n" in the drawn label.
    bars->setPointText(0, QStringLiteral("1,250\r\nرشد:%18"));
    bars->setPointLabelHidden(2, true);
    // fromBgr reads the hex as blue, green, red: 0xCBC0FF gives red 0xFF, green 0xC0 and blue
    // 0xCB, which is the QColor(255,192,203) checked below.
    bars->setPointLabelBackground(1, fromBgr(0xCBC0FF));

    const auto labels = chart->drawnLabels();
    ASSERT_EQ(labels.size(), 3);
    EXPECT_EQ(labels[0].index, 0);
    EXPECT_EQ(labels[0].text, QStringLiteral("1,250\nرشد:%18"));
    EXPECT_EQ(labels[1].text, QStringLiteral("-1,234,567"));
    EXPECT_EQ(labels[2].index, 3);
    EXPECT_EQ(labels[2].text, QStringLiteral("900"));
    EXPECT_EQ(bars->pointLabelBackground(1), QColor(255, 192, 203));
    // A point whose background was never set reports an invalid QColor, not a default colour.
    EXPECT_FALSE(bars->pointLabelBackground(0).isValid());

    // Two lines are taller than one; a positive bar's label sits above the bar
    // top, a negative bar's below its end.
    EXPECT_GT(labels[0].box.height(), labels[2].box.height() * 1.6);
    // Screen y grows downward, so "above the bar top" means a box bottom at or below the point's y
    // value in number.
    EXPECT_LE(labels[0].box.bottom(), chart->pointPosition(bars, 0).y());
    EXPECT_GE(labels[1].box.top(), chart->pointPosition(bars, 1).y());

    // Standing on end: the box turns, still above the bar.
    const double flatWidth = labels[2].box.width();
    // At 90 degrees the box's height should equal the unrotated width within half a pixel, and the
    // box should be narrower than it is tall.
    chart->setAllLabelAngle(90);
    const auto upright = chart->drawnLabels();
    ASSERT_EQ(upright.size(), 3);
    EXPECT_NEAR(upright[2].box.height(), flatWidth, 0.5);
    EXPECT_LT(upright[2].box.width(), upright[2].box.height());
    EXPECT_LE(upright[2].box.bottom(), chart->pointPosition(bars, 3).y());
    chart->setAllLabelAngle(0);
    // Setting the angle back to 0 restores the original width, so the rotation is not applied on
    // top of the earlier one.
    EXPECT_NEAR(chart->drawnLabels()[2].box.width(), flatWidth, 0.5);

    // Turning every label off empties drawnLabels entirely, whatever each series had set before.
    chart->setAllLabelsVisible(false);
    EXPECT_TRUE(chart->drawnLabels().isEmpty());
}

TEST(Chart, GapBreaksTheLineButKeepsItsAxisLabel)
{
    auto chart = makeChart();
    LineSeries *line = chart->addLine(QStringLiteral("Series1"), QString(), Qt::blue);
    line->append(0, 10, QStringLiteral("1401[1]"));
    line->append(1, 12, QStringLiteral("1401[2]"));
    // appendGap adds an x position and an axis label without a value, so the line breaks there but
    // the bottom axis still lists "1401[3]".
    line->appendGap(2, QStringLiteral("1401[3]"));
    line->append(3, 15, QStringLiteral("1401[4]"));
    line->setLabelsVisible(true);
    // refresh pushes the appended points into Qt's chart before lineItems reads it.
    chart->refresh();
    EXPECT_EQ(lineItems(*chart), 2);
    EXPECT_EQ(chart->bottomAxisLabels(),
              (QStringList{QStringLiteral("1401[1]"), QStringLiteral("1401[2]"), QStringLiteral("1401[3]"),
                           QStringLiteral("1401[4]")}));
    // No label and no hit on the gap.
    QStringList texts;
    // drawnLabels skips the gap, so only the three real values come back, in order.
    for (const auto &l : chart->drawnLabels())
        texts.append(l.text);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("10"), QStringLiteral("12"), QStringLiteral("15")}));

    // Filling the gap joins the line again.
    line->clear();
    for (int i = 0; i < 4; ++i)
        line->append(i, 10 + i);
    chart->refresh();
    EXPECT_EQ(lineItems(*chart), 1);
}

TEST(Chart, BottomAxisThinsItsLabelsByWidth)
{
    // Sixty quarter labels; each kept label must clear its neighbour by the
    // width of both halves, measured here with the axis' own font.
    for (int width : {300, 700, 1500, 4000}) {
        // The labels read "year[quarter]": i = 5 gives 1390 + 5/4 = 1391 and 5%4 + 1 = 2, so
        // "1391[2]". All 60 labels are distinct, which the indexOf lookup below relies on.
        auto chart = makeChart(width, 400);
        LineSeries *line = chart->addLine(QStringLiteral("Series1"), QString(), Qt::blue);
        QStringList all;
        for (int i = 0; i < 60; ++i) {
            const QString label = QStringLiteral("%1[%2]").arg(1390 + i / 4).arg(i % 4 + 1);
            all.append(label);
            line->append(i, i * i, label);
        }
        // bottomAxisLabels returns only the labels kept after thinning, in left-to-right order,
        // and the first label must always be kept.
        const QStringList kept = chart->bottomAxisLabels();
        ASSERT_FALSE(kept.isEmpty()) << width;
        EXPECT_EQ(kept.first(), all.first()) << width;
        // The text widths are measured with the horizontal axis' own labels font, so the overlap
        // check matches what is drawn.
        const QFontMetricsF fm(chart->qtChart()->axes(Qt::Horizontal).first()->labelsFont());
        // Starting far to the left lets the first kept label pass. Each later label's left
        // half-width edge must not cross the right edge of the label before it.
        double lastRight = -1e9;
        for (const QString &label : kept) {
            const int i = int(all.indexOf(label));
            ASSERT_GE(i, 0) << label.toStdString();
            const double x = chart->pointPosition(line, i).x();
            const double half = fm.horizontalAdvance(label) / 2;
            EXPECT_GE(x - half, lastRight) << width << " " << label.toStdString();
            lastRight = x + half;
        }
        // At 4000 pixels all 60 labels fit, so none may be dropped; at 300 pixels fewer than 20
        // may remain.
        if (width == 4000) {
            EXPECT_EQ(kept, all);
        }
        if (width == 300) {
            EXPECT_LT(kept.size(), 20);
        }
    }
}

TEST(Chart, RepeatedAxisLabelsAreAllKept)
{
    auto chart = makeChart(1200, 400);
    BarSeries *bars = chart->addBars(QStringLiteral("Series1"), QString(), Qt::blue);
    // The first and third texts are equal; keeping labels by text rather than by position would
    // drop one of them, so all three must come back.
    const QStringList months = {QStringLiteral("دی"), QStringLiteral("بهمن"), QStringLiteral("دی")};
    for (int i = 0; i < 3; ++i)
        bars->append(i + 1, 5, months[i]);
    EXPECT_EQ(chart->bottomAxisLabels(), months);
}

TEST(Chart, LegendCheckBoxesShowAndHideSeriesAndBarsKeepTheirSlots)
{
    auto chart = makeChart();
    chart->setLegend(Chart::Legend::CheckBoxes);
    // buy is added before sell, and within each x slot the earlier series' bar is expected to sit
    // to the left.
    BarSeries *buy = chart->addBars(QStringLiteral("Series4"), QStringLiteral("وزن خرید"), Qt::green);
    BarSeries *sell = chart->addBars(QStringLiteral("Series5"), QStringLiteral("وزن فروش"), Qt::red);
    for (int k = 1; k <= 5; ++k) {
        buy->append(k, 10 * k);
        sell->append(k, 12 * k);
    }
    chart->refresh();
    const QPointF sellTop = chart->pointPosition(sell, 2);
    const QPointF buyTop = chart->pointPosition(buy, 2);
    EXPECT_LT(buyTop.x(), sellTop.x());

    // legendToggled carries the series and its new visibility; the spy records each emission in
    // order.
    QSignalSpy toggled(chart.get(), &Chart::legendToggled);
    QCoreApplication::processEvents();   // the legend lays out its entries
    QList<QLegendMarker *> shown;
    // Only visible legend markers are collected; the test expects exactly two, in the order the
    // series were added.
    for (QLegendMarker *m : chart->qtChart()->legend()->markers()) {
        if (m->isVisible())
            shown.append(m);
    }
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0]->label().endsWith(QStringLiteral("وزن خرید")));
    // U+2611 is the Unicode ballot box with check, shown while the series is visible; U+2610, the
    // empty box, replaces it once the series is hidden.
    EXPECT_TRUE(shown[0]->label().startsWith(QChar(0x2611)));

    // Emitting the marker's clicked signal directly stands in for a mouse click on the legend
    // entry.
    Q_EMIT shown[0]->clicked();
    QCoreApplication::processEvents();
    EXPECT_FALSE(buy->isVisible());
    ASSERT_EQ(toggled.size(), 1);
    EXPECT_EQ(toggled[0][0].value<Series *>(), buy);
    EXPECT_FALSE(toggled[0][1].toBool());
    // The hidden series' entry stays in the legend, unticked; the other bars
    // do not move into its slot, and it cannot be hovered.
    EXPECT_TRUE(shown[0]->isVisible());
    EXPECT_TRUE(shown[0]->label().startsWith(QChar(0x2610)));
    // The sell bar's x is compared exactly, so hiding buy must not move sell's bar by even a
    // fraction of a pixel.
    EXPECT_EQ(chart->pointPosition(sell, 2).x(), sellTop.x());
    // Three pixels below the top of buy's third bar: while buy is hidden, this spot must return an
    // empty ChartHit.
    EXPECT_EQ(chart->pointAt(buyTop + QPointF(0, 3)), ChartHit{});

    // This second click is checked without processEvents, so toggling back takes effect
    // synchronously.
    Q_EMIT shown[0]->clicked();
    EXPECT_TRUE(buy->isVisible());
    EXPECT_EQ(chart->pointAt(buyTop + QPointF(0, 3)), (ChartHit{buy, 2}));

    // Without check boxes a click does nothing.
    chart->setLegend(Chart::Legend::Plain);
    Q_EMIT shown[1]->clicked();
    EXPECT_TRUE(sell->isVisible());
}

TEST(Chart, HoverFindsThePointUnderThePointer)
{
    auto chart = makeChart();
    LineSeries *line = chart->addLine(QStringLiteral("Series1"), QString(), Qt::blue);
    // Values (i%3)*100 give 0, 100, 200, 0, 100, 200, 0, 100, so points 3 and 4 are 100 apart in
    // value, leaving room between them.
    line->setMarkerSize(3);
    for (int i = 0; i < 8; ++i)
        line->append(i, (i % 3) * 100);
    chart->refresh();
    QSignalSpy changed(chart.get(), &Chart::hoverChanged);

    const QPointF first = chart->pointPosition(line, 0);
    // A pointer 2 pixels off point 0 still finds it, so the search accepts a small distance around
    // each point.
    chart->hoverAt(first + QPointF(2, -2));
    EXPECT_EQ(chart->hovered(), (ChartHit{line, 0}));
    // A second position on the same point must not emit hoverChanged again, which keeps the spy
    // count at 3 below.
    chart->hoverAt(first + QPointF(1, 1));   // the same point: no new report
    const QPointF between = (chart->pointPosition(line, 3) + chart->pointPosition(line, 4)) / 2;
    // Forty pixels above the midpoint of points 3 and 4 is near no point, so the hover clears and
    // is reported with index -1.
    chart->hoverAt(between + QPointF(0, -40));
    EXPECT_EQ(chart->hovered(), ChartHit{});
    chart->hoverAt(chart->pointPosition(line, 5));
    EXPECT_EQ(chart->hovered(), (ChartHit{line, 5}));
    // Argument 1 of each hoverChanged emission is the point index: 0, then -1 for no point, then
    // 5.
    ASSERT_EQ(changed.size(), 3);
    EXPECT_EQ(changed[0][1].toInt(), 0);
    EXPECT_EQ(changed[1][1].toInt(), -1);
    EXPECT_EQ(changed[2][1].toInt(), 5);

    chart->setHint(QStringLiteral("رشد: %12.5"));
    EXPECT_EQ(chart->hint(), QStringLiteral("رشد: %12.5"));

    // The pointer itself: a move over the view reaches the same search.
    QTest::mouseMove(chart->viewport(), chart->pointPosition(line, 2).toPoint());
    EXPECT_EQ(chart->hovered(), (ChartHit{line, 2}));
    // The corner at (2,2) lies outside the plot, so the hover must clear.
    QTest::mouseMove(chart->viewport(), QPoint(2, 2));
    EXPECT_EQ(chart->hovered(), ChartHit{});
}

TEST(Chart, SavedJpegDecodesToTheChartsSizeWithItsBarColour)
{
    auto chart = makeChart(640, 420);
    BarSeries *bars = chart->addBars(QStringLiteral("Series1"), QString(), Qt::gray);
    const QColor pink = fromBgr(0xCBC0FF);
    const QColor darkBlue = fromBgr(0x8B0000);
    // Each bar gets its own colour that overrides the series' grey; setGradient shades the bars,
    // yet the sample near each base must still stay within 10 of the point colour.
    bars->append(1, 100, QStringLiteral("1401"), darkBlue);
    bars->append(2, 150, QStringLiteral("1402"), pink);
    bars->append(3, 0, QStringLiteral("1403"), Qt::green);
    bars->setGradient(true);
    chart->refresh();

    const QImage picture = chart->picture();
    // picture() renders at the device pixel ratio, so its pixel size is the widget size times that
    // ratio.
    ASSERT_EQ(picture.size(), QSize(640, 420) * picture.devicePixelRatio());
    // Just above the base of each bar, in the middle: the bar's own colour.
    for (int i = 0; i < 2; ++i) {
        const QPointF top = chart->pointPosition(bars, i);
        // The value axis starts at 0, so the plot area's bottom edge is each bar's base. The
        // sample is taken 90% of the way from the top down to it.
        const double base = chart->qtChart()->plotArea().bottom();   // the axis starts at 0
        const QPointF inside(top.x(), top.y() + 0.9 * (base - top.y()));
        EXPECT_TRUE(near(picture.pixelColor(inside.toPoint()), i == 0 ? darkBlue : pink))
            << i << " " << picture.pixelColor(inside.toPoint()).name().toStdString();
    }

    // A bar of height 0 draws nothing, not even its outline.
    const QPointF flat = chart->pointPosition(bars, 2);
    // The zero-height bar is checked from 2 pixels above its point to the point itself; neither
    // green nor green darkened by 140 may appear there, even within a tolerance of 60.
    for (int dy = -2; dy <= 0; ++dy) {
        const QColor c = picture.pixelColor((flat + QPointF(0, dy)).toPoint());
        EXPECT_FALSE(near(c, Qt::green, 60) || near(c, QColor(Qt::green).darker(140), 60)) << dy;
    }

    QTemporaryDir dir;
    // saveChartPicture writes JPEG whatever extension it is given and returns the path it actually
    // used, here with ".png" replaced by ".jpg".
    const QString written = saveChartPicture(chart.get(), dir.filePath(QStringLiteral("chart.png")));
    EXPECT_EQ(written, dir.filePath(QStringLiteral("chart.jpg")));
    QImageReader reader(written);
    // QImageReader identifies the content, not the extension, so "jpeg" confirms the bytes are
    // JPEG.
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    const QImage back = reader.read();
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), picture.size());

    // A cancelled dialog writes nothing.
    EXPECT_TRUE(askAndSaveChartPicture(nullptr, chart.get(), [] { return QString(); }).isEmpty());
    // A path without an extension gets ".jpg" appended, and that full path is returned.
    EXPECT_EQ(askAndSaveChartPicture(nullptr, chart.get(), [&] { return dir.filePath(QStringLiteral("b")); }),
              dir.filePath(QStringLiteral("b.jpg")));
}

TEST(Chart, JpegFileNames)
{
    const struct
    {
        const char *in, *out;
    } cases[] = {
        {"/tmp/a.png", "/tmp/a.jpg"}, {"/tmp/a", "/tmp/a.jpg"}, {"/tmp/x.y/a.b.bmp", "/tmp/x.y/a.b.jpg"},
        {"/tmp/x.y/a", "/tmp/x.y/a.jpg"}, {"/tmp/a.JPG", "/tmp/a.jpg"}, {"a.jpeg", "a.jpg"},
    };
    // Only the file name's last extension is replaced. Dots in directory names stay, as in
    // "/tmp/x.y/a"; "a.b.bmp" keeps "a.b"; ".JPG" and ".jpeg" both become ".jpg"; relative paths
    // stay relative.
    for (const auto &c : cases)
        EXPECT_EQ(jpegFileName(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(Chart, RebuiltCopyHasTheSameSeriesWithoutLabels)
{
    auto chart = makeChart();
    chart->setObjectName(QStringLiteral("DBChart10"));
    chart->setTitle(QStringLiteral("نسبت جاری"));
    chart->setLeftAxisTitle(QStringLiteral("مرتبه"));
    LineSeries *line = chart->addLine(QStringLiteral("Series1"), QStringLiteral("a"), fromBgr(0x8B0000));
    line->setPenWidth(2);
    line->append(1, 1.5, QStringLiteral("1401-1"));
    line->appendGap(2, QStringLiteral("1401-2"));
    line->append(3, 1.7, QStringLiteral("1401-3"));
    line->setLabelsVisible(true);
    BarSeries *bars = chart->addBars(QStringLiteral("Series2"), QStringLiteral("b"), Qt::green);
    bars->append(1, 3, {}, Qt::red);
    bars->setVisible(false);

    QWidget holder;
    // The copy is parented to holder, which deletes it when the test ends.
    Chart *copy = chart->rebuiltCopy(&holder);
    EXPECT_EQ(copy->parent(), &holder);
    EXPECT_EQ(copy->objectName(), QStringLiteral("DBChart10"));
    EXPECT_EQ(copy->title(), chart->title());
    EXPECT_EQ(copy->leftAxisTitle(), QStringLiteral("مرتبه"));
    ASSERT_EQ(copy->seriesCount(), 2);
    const Series *l = copy->series(QStringLiteral("Series1"));
    ASSERT_EQ(l->count(), 3);
    EXPECT_EQ(l->y(0), 1.5);
    // The gap at index 1 is copied as a point without a value, while its neighbour keeps the axis
    // label "1401-3".
    EXPECT_FALSE(l->hasValue(1));
    EXPECT_EQ(l->axisLabel(2), QStringLiteral("1401-3"));
    // Labels are not carried over: the original shows line labels, but the copy reports them off
    // and draws none.
    EXPECT_FALSE(l->labelsVisible());
    EXPECT_EQ(static_cast<const LineSeries *>(l)->penWidth(), 2);
    EXPECT_FALSE(copy->series(1)->isVisible());
    // The hidden bar series stays hidden, and its per-point red overrides the green series colour
    // in the copy.
    EXPECT_EQ(copy->series(1)->pointColor(0), QColor(Qt::red));
    copy->resize(600, 400);
    holder.show();
    EXPECT_EQ(copy->bottomAxisLabels(), chart->bottomAxisLabels());
    EXPECT_TRUE(copy->drawnLabels().isEmpty());
    // The original still draws two labels, one for each valued line point; the gap draws none, and
    // the hidden bars have no labels turned on.
    EXPECT_EQ(chart->drawnLabels().size(), 2);
}

TEST(Chart, ColourListReadsAndWritesEverySeries)
{
    auto chart = makeChart();
    chart->addLine(QStringLiteral("Series1"), QStringLiteral("سهام حقیقی"), fromBgr(0x91593C));
    chart->addLine(QStringLiteral("Series2"), QString(), fromBgr(0xFF00FF));
    chart->addBars(QStringLiteral("Series3"), QStringLiteral("قیمت"), fromBgr(0xD9D92D))->setVisible(false);

    // colorList gives one entry per series in the order they were added, each holding name, legend
    // text, colour and visibility.
    const QList<SeriesColor> list = chart->colorList();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].name, QStringLiteral("Series1"));
    EXPECT_EQ(list[0].legendText, QStringLiteral("سهام حقیقی"));
    // toBgr is the inverse of fromBgr, so the colour comes back as the same hex.
    EXPECT_EQ(toBgr(list[0].color), 0x91593Cu);
    EXPECT_TRUE(list[1].legendText.isEmpty());
    EXPECT_FALSE(list[2].visible);

    // Entries are matched by series name: "NoSuch" matches nothing and is ignored, Series1 is
    // absent and keeps its colour, and the visible flag is applied both ways.
    chart->applyColorList({{QStringLiteral("Series2"), {}, Qt::red, false},
                           {QStringLiteral("NoSuch"), {}, Qt::green, true},
                           {QStringLiteral("Series3"), {}, Qt::black, true}});
    EXPECT_EQ(chart->series(1)->color(), QColor(Qt::red));
    EXPECT_FALSE(chart->series(1)->isVisible());
    EXPECT_EQ(chart->series(2)->color(), QColor(Qt::black));
    EXPECT_TRUE(chart->series(2)->isVisible());
    EXPECT_EQ(toBgr(chart->series(0)->color()), 0x91593Cu);
}

TEST(Chart, EmptyChartsDrawNothingWithoutFailing)
{
    auto chart = makeChart();
    // With no series at all, picture still renders a non-null image and pointAt returns an empty
    // hit.
    EXPECT_FALSE(chart->picture().isNull());
    EXPECT_TRUE(chart->bottomAxisLabels().isEmpty());
    EXPECT_EQ(chart->pointAt(QPointF(400, 250)), ChartHit{});
    LineSeries *line = chart->addLine(QStringLiteral("Series1"), QString(), Qt::blue);
    line->setLabelsVisible(true);
    BarSeries *bars = chart->addBars(QStringLiteral("Series2"), QString(), Qt::blue);
    // A bar series holding only a gap still contributes its axis label, though there is no value
    // to label or draw.
    bars->appendGap(1, QStringLiteral("1401"));
    EXPECT_FALSE(chart->picture().isNull());
    EXPECT_TRUE(chart->drawnLabels().isEmpty());
    EXPECT_EQ(chart->bottomAxisLabels(), QStringList{QStringLiteral("1401")});
    // removeAllSeries empties both the wrapper's list and Qt's chart.
    chart->removeAllSeries();
    EXPECT_EQ(chart->seriesCount(), 0);
    EXPECT_TRUE(chart->qtChart()->series().isEmpty());
    EXPECT_FALSE(chart->picture().isNull());
}

TEST(Chart, OhlcBarsFollowRisingAndFallingDays)
{
    auto chart = makeChart(600, 400);
    OhlcSeries *prices = chart->addOhlc(QStringLiteral("Series1"), QStringLiteral("OHLC"), Qt::black);
    // The four values are taken as open, high, low and close: day 0 closes above its open (120
    // over 100), so it rises; day 1 closes below (85 under 120), so it falls.
    prices->append(0, {100, 130, 90, 120}, QStringLiteral("02/01/05"));
    prices->append(1, {120, 125, 80, 85}, QStringLiteral("02/01/06"));
    chart->refresh();
    // The range holds every high and low; a pointer on a day's body finds it.
    const QPointF close0 = chart->pointPosition(prices, 0);
    // pointPosition gives the close, and 2 pixels below it still lies inside day 0's body, so the
    // hit finds day 0.
    EXPECT_EQ(chart->pointAt(close0 + QPointF(0, 2)), (ChartHit{prices, 0}));
    const QImage picture = chart->picture();
    // Five pixels above day 1's close (85) is inside its body, which runs up to the open at 120,
    // so it shows the falling colour.
    const QPointF mid1 = chart->pointPosition(prices, 1) + QPointF(0, -5);
    EXPECT_TRUE(near(picture.pixelColor(mid1.toPoint()), prices->fallingColor()));
    // Five pixels below day 0's close (120) is inside its body, which runs down to the open at
    // 100, so it shows the rising colour.
    const QPointF mid0 = close0 + QPointF(0, 5);
    EXPECT_TRUE(near(picture.pixelColor(mid0.toPoint()), prices->risingColor()));
    EXPECT_EQ(chart->bottomAxisLabels(), (QStringList{QStringLiteral("02/01/05"), QStringLiteral("02/01/06")}));
}

} // namespace

TEST(Chart, BackWallShadeAndCentredPictureUnderTheSeries)
{
    auto chart = makeChart(600, 400);
    LineSeries *line = chart->addLine(QStringLiteral("Series1"), QString(), Qt::blue);
    line->append(1, 10, QStringLiteral("a"));
    line->append(2, 10, QStringLiteral("b"));
    const QColor bottom(0xEA, 0xEA, 0xEA);
    // The plot wall is a gradient from the first colour at the bottom to the second at the top.
    chart->setPlotBackground(bottom, Qt::white);
    // A small red square as the picture: it lands on the plot area's centre.
    QImage square(40, 40, QImage::Format_ARGB32);
    square.fill(Qt::red);
    chart->setBackgroundPicture(square);
    chart->setAxisColors(fromBgr(0x404040), fromBgr(0xA9A9A9));
    chart->refresh();

    // Scaling to 600 by 400 removes the device pixel ratio, so view coordinates can index the
    // image directly.
    const QImage picture = chart->picture().scaled(600, 400);
    const QRectF plot = chart->qtChart()->plotArea();
    // The plot area is in chart coordinates; mapping it to the scene and then to the view gives
    // the pixel in the picture.
    const QPoint centre = chart->mapFromScene(chart->qtChart()->mapToScene(plot.center()));
    // Ten pixels off the centre is still inside the 40-pixel square, whose half-width is 20.
    EXPECT_TRUE(near(picture.pixelColor(centre + QPoint(10, 10)), Qt::red)) << picture.pixelColor(centre).name().toStdString();
    // Beside the picture and off the line: the wall, darker near the bottom.
    const QPoint lowPoint = chart->mapFromScene(chart->qtChart()->mapToScene(plot.bottomLeft() + QPointF(30, -4)));
    const QPoint highPoint = chart->mapFromScene(chart->qtChart()->mapToScene(plot.topLeft() + QPointF(30, 4)));
    EXPECT_TRUE(near(picture.pixelColor(lowPoint), bottom, 6)) << picture.pixelColor(lowPoint).name().toStdString();
    EXPECT_TRUE(near(picture.pixelColor(highPoint), Qt::white, 6)) << picture.pixelColor(highPoint).name().toStdString();

    auto *axis = qobject_cast<QValueAxis *>(chart->qtChart()->axes(Qt::Vertical).value(0));
    ASSERT_NE(axis, nullptr);
    // The first colour set the axis line pen and the second the grid lines; 0x404040 reads the
    // same in either byte order.
    EXPECT_EQ(axis->linePenColor(), QColor(0x40, 0x40, 0x40));
    EXPECT_EQ(axis->gridLineColor(), QColor(0xA9, 0xA9, 0xA9));

    // A copy keeps the wall and the picture.
    std::unique_ptr<Chart> copy(chart->rebuiltCopy(nullptr));
    EXPECT_EQ(copy->plotBackgroundBottom(), bottom);
    EXPECT_EQ(copy->gridLineColor(), QColor(0xA9, 0xA9, 0xA9));
    EXPECT_EQ(copy->backgroundPicture().size(), QSize(40, 40));
    // Without a wall the plot area is the chart's plain white.
    chart->setPlotBackground(QColor(), QColor());
    EXPECT_FALSE(chart->qtChart()->isPlotAreaBackgroundVisible());
}

TEST(Chart, ValueAxisLabelsAreDistinctTrueAndWhole)
{
    // Ratios between 1.42 and 1.65: whole-number labels would read 1, 1, 2, 2;
    // in a low chart, labels closer than their height come out as "...".
    const double values[] = {1.42, 1.53, 1.65, 1.54, 1.60, 1.54};
    // A 500-high chart has room for labels; at 190 and 130 the ticks crowd together, and the axis
    // must still keep labels distinct and whole.
    for (const int height : {500, 190, 130}) {
        auto chart = makeChart(380, height);
        chart->setTitle(QStringLiteral("CR"));
        LineSeries *line = chart->addLine(QStringLiteral("Series1"), QStringLiteral("CR"), Qt::red);
        for (int i = 0; i < 6; ++i)
            line->append(i + 1, values[i], QString::number(1400 + i));
        line->setLabelsVisible(true);
        chart->refresh();
        // processEvents and picture() force a full layout and render, so the scene's text items
        // are final before they are inspected.
        QApplication::processEvents();
        (void)chart->picture();
        auto *axis = qobject_cast<QValueAxis *>(chart->qtChart()->axes(Qt::Vertical).value(0));
        ASSERT_NE(axis, nullptr);
        ASSERT_GE(axis->tickCount(), 2);
        EXPECT_LE(axis->min(), 1.42);
        EXPECT_GE(axis->max(), 1.65);
        // For example, an axis running from 1.4 to 1.7 with 4 ticks gives an interval of 0.1; with
        // a "%.1f" format the labels read 1.4, 1.5, 1.6 and 1.7, each within 0.01 of its tick and
        // all distinct.
        const double interval = (axis->max() - axis->min()) / (axis->tickCount() - 1);
        QStringList labels;
        for (int k = 0; k < axis->tickCount(); ++k) {
            const double tick = axis->min() + k * interval;
            // The label text is rebuilt from the axis' printf-style format, the same way Qt Charts
            // formats the tick values.
            const QString text = QString::asprintf(axis->labelFormat().toLatin1().constData(), tick);
            EXPECT_NEAR(text.toDouble(), tick, interval / 10) << height << " " << text.toStdString();
            EXPECT_FALSE(labels.contains(text)) << height << " " << text.toStdString();
            labels.append(text);
        }
        // Every value label is drawn whole (the point marks show other texts).
        QStringList drawn;
        // Every visible text item in the scene is checked, value labels included, so no text may
        // be cut short to "...".
        for (QGraphicsItem *item : chart->scene()->items()) {
            const auto *text = dynamic_cast<QGraphicsTextItem *>(item);
            if (!text || !text->isVisible())
                continue;
            EXPECT_FALSE(text->toPlainText().contains(QStringLiteral("..."))) << height << " "
                                                                                << text->toPlainText().toStdString();
            drawn.append(text->toPlainText());
        }
        // Each computed axis label must appear among the drawn texts, so no tick label was
        // dropped.
        for (const QString &label : labels)
            EXPECT_TRUE(drawn.contains(label)) << height << " " << label.toStdString();
    }
}

TEST(Chart, DenseDateLabelsAreDroppedWholeNeverShortened)
{
    // Qt Charts shortens an axis label to "..." when its share of the axis is
    // too small: the layer keeps only as many as fit whole, at every width.
    for (int width : {420, 700, 1090, 1400}) {
        auto chart = makeChart(width, 400);
        LineSeries *line = chart->addLine(QStringLiteral("Series1"), QString(), Qt::blue);
        for (int i = 0; i < 120; ++i)
            line->append(i, 100 + i % 7, QStringLiteral("1405/%1/%2").arg(7 + i / 30).arg(i % 30 + 1, 2, 10, QLatin1Char('0')));
        const QStringList kept = chart->bottomAxisLabels();
        ASSERT_GT(kept.size(), 2) << width;
        QApplication::processEvents();
        (void)chart->picture();
        int shown = 0;
        for (QGraphicsItem *item : chart->scene()->items()) {
            const auto *text = dynamic_cast<QGraphicsTextItem *>(item);
            // Only texts starting with "1405" are counted; the line's values, 100 to 106, can
            // never match.
            if (!text || !text->isVisible() || !text->toPlainText().startsWith(QStringLiteral("1405")))
                continue;
            ++shown;
            EXPECT_FALSE(text->toPlainText().contains(QStringLiteral("..."))) << width << " "
                                                                             << text->toPlainText().toStdString();
        }
        // The number of drawn date labels must equal the number bottomAxisLabels reports as kept,
        // so thinning alone decides what shows.
        EXPECT_EQ(shown, kept.size()) << width;
    }
}

namespace {

// A snapshot of the first vertical value axis, so two charts can be compared field by field.
struct AxisState
{
    double min;
    double max;
    int ticks;
    QString format;
};

AxisState valueAxis(const Chart &chart)
{
    auto *axis = qobject_cast<QValueAxis *>(chart.qtChart()->axes(Qt::Vertical).value(0));
    // value(0) yields null when there is no vertical axis, and then the all-zero state is
    // returned, so two charts without one still compare equal.
    return axis ? AxisState{axis->min(), axis->max(), axis->tickCount(), axis->labelFormat()} : AxisState{0, 0, 0, {}};
}

// Gives a chart a title, a plain legend, the six ratios as a labelled line, and six bars from 0 to
// 1 in steps of 0.2, on the same x values.
void fill(Chart &chart)
{
    chart.setTitle(QStringLiteral("CR"));
    chart.setLegend(Chart::Legend::Plain);
    LineSeries *line = chart.addLine(QStringLiteral("Series1"), QStringLiteral("CR"), Qt::red);
    const double values[] = {1.42, 1.53, 1.65, 1.54, 1.60, 1.54};
    for (int i = 0; i < 6; ++i)
        line->append(i + 1, values[i], QString::number(1400 + i));
    line->setLabelsVisible(true);
    BarSeries *bars = chart.addBars(QStringLiteral("Series2"), QStringLiteral("q"), Qt::blue);
    for (int i = 0; i < 6; ++i)
        bars->append(i + 1, 0.2 * i);
}

} // namespace

TEST(Chart, AChartOffScreenTakesItsChangesWhenItShowsAndDrawsAsOneRefreshedAtOnce)
{
    for (const int height : {500, 150}) {
        // Changes applied while off screen, as soon as they were made.
        Chart atOnce;
        atOnce.resize(420, height);
        fill(atOnce);
        // atOnce gets an explicit refresh while hidden, and its picture after showing is the
        // reference image.
        QApplication::processEvents();
        atOnce.refresh();
        QApplication::processEvents();
        atOnce.show();
        QApplication::processEvents();
        const QImage expected = atOnce.picture();
        const AxisState expectedAxis = valueAxis(atOnce);

        // Left to the event loop: nothing is handed to Qt Charts until it shows.
        Chart later;
        later.resize(420, height);
        fill(later);
        QApplication::processEvents();
        // While hidden and only processed by the event loop, the later chart has handed nothing to
        // Qt's chart, so no QLineSeries holds points yet.
        EXPECT_EQ(lineItems(later), 0) << height;
        later.show();
        // show() itself applies the pending changes synchronously, before any further event
        // processing.
        EXPECT_EQ(lineItems(later), 1) << "applied when it shows, height " << height;
        QApplication::processEvents();
        const AxisState axis = valueAxis(later);
        EXPECT_EQ(axis.min, expectedAxis.min) << height;
        EXPECT_EQ(axis.max, expectedAxis.max) << height;
        EXPECT_EQ(axis.ticks, expectedAxis.ticks) << height;
        EXPECT_EQ(axis.format, expectedAxis.format) << height;
        // The pictures are compared pixel for pixel, so any difference in layout or axes fails the
        // test.
        EXPECT_TRUE(later.picture() == expected) << height;
    }
}

TEST(Chart, ReadersOfAChartOffScreenSeeItsChanges)
{
    auto shown = makeChart(700, 400);
    Chart hidden;
    hidden.resize(700, 400);
    for (Chart *chart : {shown.get(), &hidden}) {
        LineSeries *line = chart->addLine(QStringLiteral("Series1"), QString(), Qt::blue);
        for (int i = 0; i < 12; ++i)
            line->append(i, 100 + i % 5, QStringLiteral("1405/07/%1").arg(i + 1, 2, 10, QLatin1Char('0')));
    }
    QApplication::processEvents();
    // Reading bottomAxisLabels from a hidden chart applies its pending changes first, so the
    // labels and the line items match those of the shown chart.
    EXPECT_EQ(hidden.bottomAxisLabels(), shown->bottomAxisLabels());
    EXPECT_EQ(lineItems(hidden), 1) << "a reader applies the pending changes";
    EXPECT_FALSE(hidden.picture().isNull());
}

namespace {

// What a window sets on a chart it makes, before the chart shows.
struct ChartSetUp
{
    // Printed with each failure to tell which set-up produced it.
    const char *name;
    // Capture-free lambdas convert to this plain function pointer, and each one is applied to both
    // charts of a pair.
    void (*apply)(Chart &chart);
};

const ChartSetUp kSetUps[] = {
    {"titles, check boxes, upright dates, decimals",
     [](Chart &c) {
         // Each set-up covers a different mix of axis titles, legend modes, label angles and
         // formats, so any of these that reached Qt's chart differently when applied late would
         // show in the comparison.
         c.setBottomAxisTitle(QStringLiteral("سال مالی - به تفکیک فصل "));
         c.setLeftAxisTitle(QStringLiteral("سود - میلیون ریال"));
         c.setLegend(Chart::Legend::CheckBoxes);
         c.setBottomLabelsAngle(-90);
         c.setLeftAxisFormat(NumberFormat::UpToTwoDecimals);
         fill(c);
     }},
    {"shaded wall, axis colours, no legend",
     [](Chart &c) {
         c.setLegend(Chart::Legend::Hidden);
         c.setLeftAxisTitle(QStringLiteral("قیمت - ریال"));
         c.setPlotBackground(fromBgr(0xEAEAEA), Qt::white);
         c.setAxisColors(fromBgr(0x404040), fromBgr(0xA9A9A9));
         LineSeries *line = c.addLine(QStringLiteral("Series1"), QString(), Qt::darkGreen);
         for (int i = 0; i < 40; ++i)
             line->append(i, 1000 + 37 * (i % 9), QStringLiteral("1402/%1").arg(i + 1));
     }},
    {"left axis hidden, legend at the right, an angle set and set back",
     [](Chart &c) {
         c.setLeftAxisVisible(false);
         c.setLegend(Chart::Legend::Plain, Qt::AlignRight);
         // Setting an angle and then restoring 0 must leave the chart exactly as if no angle had
         // been set.
         c.setBottomLabelsAngle(-90);
         c.setBottomLabelsAngle(0);
         BarSeries *bars = c.addBars(QStringLiteral("Series1"), QStringLiteral("خرید"), Qt::blue);
         for (int i = 0; i < 8; ++i)
             bars->append(i + 1, i % 3 == 0 ? -4.0 * i : 3.0 * i, QString::number(1395 + i));
         bars->setLabelsVisible(true);
     }},
    {"OHLC days",
     [](Chart &c) {
         OhlcSeries *days = c.addOhlc(QStringLiteral("Series1"), QString(), Qt::black);
         for (int i = 0; i < 12; ++i)
             days->append(i, {100.0 + i, 104.0 + i, 97.0 + i, i % 2 ? 99.0 + i : 103.0 + i}, QString::number(i));
     }},
    {"nothing but titles (an empty chart)",
     [](Chart &c) {
         c.setTitle(QStringLiteral("CR"));
         c.setBottomAxisTitle(QStringLiteral("x"));
         c.setLeftAxisTitle(QStringLiteral("y"));
     }},
};

} // namespace

// A chart's axes join Qt's chart only when it first shows or is read; set up
// while they wait, it must come out as one whose axes were there from the
// start (asking for Qt's chart puts them there at once), whatever was set.
TEST(Chart, AxesThatJoinWhenTheChartShowsDrawAsAxesThatWereThereFromTheStart)
{
    for (const ChartSetUp &setUp : kSetUps) {
        for (const int height : {420, 150}) {
            std::unique_ptr<Chart> charts[2];
            for (int i = 0; i < 2; ++i) {
                charts[i] = std::make_unique<Chart>();
                // Asking for qtChart right after construction puts the axes in at once; charts[1]
                // is left with its axes waiting.
                if (i == 0)
                    charts[i]->qtChart();
                charts[i]->resize(520, height);
                setUp.apply(*charts[i]);
                // The windows are made and wait hidden: their events pass.
                QApplication::processEvents();
            }
            Chart &atOnce = *charts[0];
            Chart &later = *charts[1];
            // Titles and size queries are compared before either chart shows, so they must agree
            // even while the axes wait.
            EXPECT_EQ(later.bottomAxisTitle(), atOnce.bottomAxisTitle()) << setUp.name;
            EXPECT_EQ(later.leftAxisTitle(), atOnce.leftAxisTitle()) << setUp.name;
            EXPECT_EQ(later.minimumSize(), atOnce.minimumSize()) << setUp.name;
            EXPECT_EQ(later.sizeHint(), atOnce.sizeHint()) << setUp.name;
            for (Chart *chart : {&atOnce, &later}) {
                chart->show();
                QApplication::processEvents();
            }
            // After showing, the least size, kept labels, value axis and pixels must all agree
            // between the two charts.
            EXPECT_EQ(later.minimumSize(), atOnce.minimumSize()) << setUp.name << ", height " << height;
            EXPECT_EQ(later.bottomAxisLabels(), atOnce.bottomAxisLabels()) << setUp.name << ", height " << height;
            const AxisState expected = valueAxis(atOnce);
            const AxisState axis = valueAxis(later);
            EXPECT_EQ(axis.min, expected.min) << setUp.name << ", height " << height;
            EXPECT_EQ(axis.max, expected.max) << setUp.name << ", height " << height;
            EXPECT_EQ(axis.ticks, expected.ticks) << setUp.name << ", height " << height;
            EXPECT_EQ(axis.format, expected.format) << setUp.name << ", height " << height;
            EXPECT_TRUE(later.picture() == atOnce.picture()) << setUp.name << ", height " << height;
        }
    }
}

// Until a view is first resized it takes its least size from its chart with
// both axes on, as Qt's own chart with them gives it.
TEST(Chart, AViewsLeastSizeIsItsChartsWithTheAxesOn)
{
    Chart chart;
    // The least size is read before qtChart is first asked for, and must already equal Qt's
    // chart's, which by then has both axes.
    const QSize least = chart.minimumSize();
    EXPECT_EQ(chart.qtChart()->minimumSize().toSize(), least);
    EXPECT_EQ(chart.qtChart()->axes().size(), 2);
}

// A pie put on a chart whose axes wait draws as one put through Qt's chart,
// whose axes joined first.
TEST(Chart, APieAddedWhileTheAxesWaitDrawsAsOneAddedThroughQtsChart)
{
    std::unique_ptr<Chart> charts[2];
    for (int i = 0; i < 2; ++i) {
        charts[i] = std::make_unique<Chart>();
        charts[i]->resize(520, 360);
        charts[i]->setTitle(QStringLiteral("سهم فروش محصولات"));
        // The pie is parented to the chart widget, so it is deleted with the chart.
        auto *pie = new QPieSeries(charts[i].get());
        pie->append(QStringLiteral("محصول الف"), 60);
        pie->append(QStringLiteral("محصول ب"), 30);
        pie->append(QStringLiteral("سایر"), 10);
        // charts[0] puts the pie straight into Qt's chart, with the legend shown at the right;
        // charts[1] goes through addPie, passing the same alignment.
        if (i == 0) {
            charts[i]->qtChart()->addSeries(pie);
            charts[i]->qtChart()->legend()->setVisible(true);
            charts[i]->qtChart()->legend()->setAlignment(Qt::AlignRight);
        } else {
            charts[i]->addPie(pie, Qt::AlignRight);
        }
        // Both charts hide the left axis after the pie is added, so that step is covered for both
        // paths.
        charts[i]->setLeftAxisVisible(false);
        QApplication::processEvents();
    }
    QImage pictures[2];
    for (int i = 0; i < 2; ++i) {
        charts[i]->show();
        QApplication::processEvents();
        pictures[i] = charts[i]->picture();
    }
    // The two pictures must match pixel for pixel.
    EXPECT_TRUE(pictures[1] == pictures[0]);
}
