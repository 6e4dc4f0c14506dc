/*
 * Tests qui::TickDelegate, which turns a cell's raw value into a mark. A value of exactly one
 * non-breaking space draws a green check, an empty or missing value draws a red cross, and other
 * values such as words, a space or a number draw as text. The tests call markFor directly, then
 * paint cells into small images and count pixels by colour. They also read the raw value from a
 * role other than the display text, keep the caller's or the model's background under each mark,
 * and keep the mark shapes inside their box.
 */
#include "platform/ui/tickdelegate.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStandardItemModel>
#include <QTableView>

namespace {

using qui::TickDelegate;

// A single non-breaking space (U+00A0), the raw value that means a tick.
const QString kPass = QString(QChar(0x00A0));

struct Colours
{
    int green = 0; // the check's clGreen
    int red = 0;   // the cross's clRed
    int dark = 0;  // text
};

// Paints one cell with the delegate and counts the pixels by colour.
Colours paintCell(const TickDelegate &delegate, const QModelIndex &index, const QTableView &view)
{
    // The image is 60 by 24 pixels and filled white, so untouched pixels fall into none of the
    // three colour classes.
    QImage image(60, 24, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The painter lives in this block, so it has finished with the image before the pixels are
        // read.
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.rect = image.rect();
        option.state = QStyle::State_Enabled;
        option.widget = &view;
        // With black text, text pixels fall into the dark class, apart from the green and red of
        // the marks.
        option.palette.setColor(QPalette::Text, Qt::black);
        delegate.paint(&painter, option, index);
    }
    Colours c;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            // The classes are tested in order and each pixel counts once. Black has green 0, so it
            // is dark, not green. Anti-aliased edges may fall into no class.
            if (p.green() > 90 && p.red() < 90 && p.blue() < 90)
                ++c.green;
            else if (p.red() > 180 && p.green() < 90 && p.blue() < 90)
                ++c.red;
            else if (p.red() < 100 && p.green() < 100 && p.blue() < 100)
                ++c.dark;
        }
    return c;
}

TEST(TickDelegate, MarkFollowsTheRawText)
{
    struct Case { QVariant raw; TickDelegate::Mark mark; };
    const Case cases[] = {
        {kPass, TickDelegate::Mark::Check},
        {QString(), TickDelegate::Mark::Cross},
        {QVariant(), TickDelegate::Mark::Cross},
        {QVariant(QMetaType::fromType<QString>()), TickDelegate::Mark::Cross},
        {QStringLiteral("ندارد"), TickDelegate::Mark::Text},
        {QStringLiteral("*"), TickDelegate::Mark::Text},
        {QStringLiteral(" "), TickDelegate::Mark::Text},
        {kPass + kPass, TickDelegate::Mark::Text},
        {QStringLiteral("12.5"), TickDelegate::Mark::Text},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TickDelegate::markFor(c.raw), c.mark) << c.raw.toString().toStdString();
}

TEST(TickDelegate, DrawsAGreenCheckARedCrossOrTheText)
{
    QStandardItemModel model(1, 5);
    model.setData(model.index(0, 0), kPass);
    model.setData(model.index(0, 1), QString());
    // column 2 holds no value at all
    model.setData(model.index(0, 3), QStringLiteral("ندارد"));
    model.setData(model.index(0, 4), QStringLiteral("*"));
    QTableView view;
    view.setModel(&model);
    TickDelegate delegate;

    const Colours check = paintCell(delegate, model.index(0, 0), view);
    // Requiring more than 20 pixels, rather than an exact count, leaves room for anti-aliasing and
    // the style's sizes.
    EXPECT_GT(check.green, 20);
    EXPECT_EQ(check.red, 0);
    for (int column : {1, 2}) {
        const Colours cross = paintCell(delegate, model.index(0, column), view);
        EXPECT_GT(cross.red, 20) << column;
        EXPECT_EQ(cross.green, 0) << column;
    }
    for (int column : {3, 4}) {
        const Colours text = paintCell(delegate, model.index(0, column), view);
        EXPECT_EQ(text.green, 0) << column;
        EXPECT_EQ(text.red, 0) << column;
        EXPECT_GT(text.dark, 0) << column;
    }
}

TEST(TickDelegate, ReadsTheRawValueRoleBesideTheDisplayText)
{
    QStandardItemModel model(1, 2);
    model.setData(model.index(0, 0), QStringLiteral("بله"), Qt::DisplayRole);
    model.setData(model.index(0, 0), kPass, TickDelegate::DefaultRawRole);
    model.setData(model.index(0, 1), QStringLiteral("ندارد"), Qt::DisplayRole); // no raw value: the text decides
    QTableView view;
    view.setModel(&model);
    TickDelegate delegate(nullptr, TickDelegate::DefaultRawRole);
    EXPECT_EQ(delegate.rawRole(), TickDelegate::DefaultRawRole);
    EXPECT_GT(paintCell(delegate, model.index(0, 0), view).green, 20);
    EXPECT_EQ(paintCell(delegate, model.index(0, 1), view).red, 0);

    delegate.setRawRole(Qt::DisplayRole);
    // With the display role as the raw role, cell 0's mark comes from its display text, which is
    // not a non-breaking space, so no check is drawn.
    EXPECT_EQ(paintCell(delegate, model.index(0, 0), view).green, 0);
}

// Paints one cell over `background` (the option's brush) and counts the
// pixels of exactly `colour`.
int pixelsOf(const TickDelegate &delegate, const QModelIndex &index, const QTableView &view, const QBrush &background,
             const QColor &colour)
{
    QImage image(60, 24, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.rect = image.rect();
        option.state = QStyle::State_Enabled;
        option.widget = &view;
        // This is the brush the delegate must keep under every kind of cell, unless the model
        // supplies its own.
        option.backgroundBrush = background;
        delegate.paint(&painter, option, index);
    }
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

TEST(TickDelegate, KeepsTheCallersBackgroundUnderEveryKindOfCell)
{
    const QColor face(0xd4, 0xd0, 0xc8);
    const QColor own(0xff, 0xff, 0x00);
    QStandardItemModel model(1, 4);
    model.setData(model.index(0, 0), kPass);
    model.setData(model.index(0, 1), QString());
    model.setData(model.index(0, 2), QStringLiteral("12.5"));
    model.setData(model.index(0, 3), QStringLiteral("12.5"));
    model.setData(model.index(0, 3), QBrush(own), Qt::BackgroundRole);
    QTableView view;
    view.setModel(&model);
    TickDelegate delegate;
    // The cell has 1440 pixels, and more than half of them must be the expected background,
    // whatever the mark covers.
    const int cell = 60 * 24;
    const struct
    {
        const char *name;
        int column;
        QColor expected;
    } cases[] = {
        {"check", 0, face}, {"cross", 1, face}, {"text", 2, face}, {"the model's own background wins", 3, own},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_GT(pixelsOf(delegate, model.index(0, c.column), view, QBrush(face), c.expected), cell / 2);
    }
}

TEST(TickDelegate, ShapesStayInsideTheirBox)
{
    // The box is offset from the origin, so a path drawn at (0,0) instead of inside the box would
    // fail.
    const QRectF box(10, 20, 16, 16);
    for (const QPainterPath &path : {TickDelegate::checkPath(box), TickDelegate::crossPath(box)}) {
        EXPECT_FALSE(path.isEmpty());
        EXPECT_TRUE(box.contains(path.boundingRect()));
    }
}

} // namespace
