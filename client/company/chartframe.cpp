/*
 * Builders shared by the chart windows: a right-to-left window with a root layout, coloured bands
 * with white text for the header and tool strip, check boxes, buttons, a splitter and a read-only
 * grid. It also keeps a faint logo image. prepareFaintLogo paints one on the global thread pool
 * ahead of time. faintLogo returns the kept one, or paints it in place when the application font
 * has changed. dropPreparedFaintLogo waits for any worker and forgets the image. Each start waits
 * for the previous worker, so at most one runs.
 */
#include "client/company/chartframe.h"

#include "client/core/standardpicture.h"
#include "platform/ui/colourband.h"
#include "platform/ui/hotspot.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QColor>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QThreadPool>
#include <QVBoxLayout>

#include <chrono>
#include <future>
#include <memory>

namespace chartframe {

namespace {

const QColor kHeaderColour(243, 201, 1);    // $01C9F3
const QColor kStripColour(110, 1, 169);     // $A9016E
const QColor kSymbolColour(255, 255, 225);  // the light tool-tip colour

} // namespace

QVBoxLayout *window(QWidget *window)
{
    // These flags replace whatever the window had, giving it minimise, maximise and close buttons.
    window->setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                           | Qt::WindowCloseButtonHint);
    window->setLayoutDirection(Qt::RightToLeft);
    auto *root = new QVBoxLayout(window);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    return root;
}

QHBoxLayout *toolRow(QFrame *strip, int margin)
{
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(8, margin, 8, margin);
    return row;
}

// White text for the dark tool strip; whiteBox adds bold on top.
QCheckBox *stripBox(QWidget *parent, const char *name, const QString &text, bool checked)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setChecked(checked);
    QPalette p = box->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    box->setPalette(p);
    return box;
}

QPushButton *stripButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

QSplitter *splitter(Qt::Orientation orientation, QWidget *parent, const char *name)
{
    auto *s = new QSplitter(orientation, parent);
    s->setObjectName(QLatin1String(name));
    // Neither side can be dragged down to nothing.
    s->setChildrenCollapsible(false);
    return s;
}

QTableView *dataGrid(QWidget *parent, const char *name)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->horizontalHeader()->setSectionsMovable(false);
    grid->horizontalHeader()->setSectionsClickable(true);
    grid->verticalHeader()->setVisible(false);
    return grid;
}

QCheckBox *whiteBox(QWidget *parent, const char *name, const QString &text, bool checked)
{
    QCheckBox *box = stripBox(parent, name, text, checked);
    QFont f = box->font();
    f.setBold(true);
    box->setFont(f);
    return box;
}

QFrame *band(QWidget *parent, const QColor &colour, int height, const char *name)
{
    QFrame *f = qui::colourBand(parent, colour, height, name);
    QPalette p = f->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    f->setPalette(p);
    return f;
}

// All drawing is at 13% opacity on a transparent 280 × 190 image. Bar i is 46 + 34i pixels high
// with its foot at y = 130, so the third bar runs from y = 16.
QImage paintFaintLogo(const QFont &font)
{
    QImage logo(280, 190, QImage::Format_ARGB32_Premultiplied);
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(0.13);
    // The three rising bars of the main window's mark.
    const QColor bars[] = {QColor(0x4F, 0xD1, 0xC5), QColor(0x3B, 0xA7, 0xF0), QColor(0xF6, 0xC3, 0x43)};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        const qreal h = 46 + i * 34;
        p.setBrush(bars[i]);
        p.drawRoundedRect(QRectF(86 + i * 40, 130 - h, 30, h), 6, 6);
    }
    QFont f = font;
    f.setPixelSize(34);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0x10, 0x33, 0x52));
    p.drawText(QRectF(0, 136, 280, 48), Qt::AlignCenter, QStringLiteral("Tessavar"));
    return logo;
}

namespace {

struct Logo
{
    QFont font;
    std::shared_future<QImage> picture;
};

Logo &logo()
{
    // Built on first use and kept for the rest of the program.
    static Logo kept;
    return kept;
}

// The worker's mark, held apart from the kept one: a mark painted in place
// for another font replaces the kept one while the worker may still draw.
std::shared_future<QImage> &logoUnderWay()
{
    static std::shared_future<QImage> underWay;
    return underWay;
}

void waitForLogoUnderWay()
{
    std::shared_future<QImage> &underWay = logoUnderWay();
    if (underWay.valid())
        underWay.wait();
    // Emptied so the wait is not repeated.
    underWay = {};
}

} // namespace

void prepareFaintLogo()
{
    waitForLogoUnderWay();
    const QFont font = QApplication::font();
    // The promise is shared so the pool task can set it after this function returns. A failure
    // while painting still sets a null image, which faintLogo later repaints in place.
    auto promise = std::make_shared<std::promise<QImage>>();
    logo() = {font, promise->get_future().share()};
    logoUnderWay() = logo().picture;
    QThreadPool::globalInstance()->start([promise, font] {
        try {
            promise->set_value(paintFaintLogo(font));
        } catch (...) {
            promise->set_value(QImage());
        }
    });
}

void dropPreparedFaintLogo()
{
    waitForLogoUnderWay();
    logo() = {};
}

QImage faintLogo()
{
    Logo &kept = logo();
    const QFont font = QApplication::font();
    std::shared_future<QImage> &underWay = logoUnderWay();
    if (underWay.valid() && underWay.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        underWay = {}; // done: nothing left to wait for at the end
    // The validity check comes first because get() on an empty future is not allowed. get() blocks
    // while a worker for the same font is still painting.
    if (!kept.picture.valid() || kept.font != font || kept.picture.get().isNull()) {
        std::promise<QImage> now;
        now.set_value(paintFaintLogo(font));
        kept = {font, now.get_future().share()};
    }
    return kept.picture.get();
}

QFrame *header(QWidget *parent, QLabel **symbol, qui::HotSpot **close)
{
    QFrame *panel = band(parent, kHeaderColour, 73, "HeaderPanel");
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(8, 4, 8, 4);
    auto *title = new QLabel(panel);
    title->setObjectName(QStringLiteral("Label1"));
    QFont f = title->font();
    f.setBold(true);
    f.setPointSize(16);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    QPalette p = title->palette();
    p.setColor(QPalette::WindowText, kSymbolColour);
    title->setPalette(p);
    auto *spot = new qui::HotSpot(panel);
    spot->setObjectName(QStringLiteral("Label5"));
    spot->setFixedSize(48, 48);
    spot->setAlignment(Qt::AlignCenter);
    spot->setPixmap(standardPicture(nullptr, QStyle::SP_DialogCloseButton, 32));
    spot->setHint(QStringLiteral("بستن"));
    // The 48-pixel spacing balances the 48-pixel close spot, so the title stays centred.
    row->addSpacing(48);
    row->addWidget(title, 1);
    row->addWidget(spot);   // right to left: the left end
    *symbol = title;
    *close = spot;
    return panel;
}

QFrame *strip(QWidget *parent, int height)
{
    return band(parent, kStripColour, height, "ToolPanel");
}

} // namespace chartframe
