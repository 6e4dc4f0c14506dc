#include "platform/ui/waitbox.h"

#include "platform/ui/application.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QStyle>

#include <algorithm>
#include <vector>

#include <xcb/xcb.h>

namespace qui {

namespace {

// The box's text label. A new box is made for every wait, and its label would
// measure its text (shaped twice over) for the layout each time: the sizes of
// a text in a font are kept for the next box.
//
// Its drawing is kept too: the text, shaped and drawn once over the box's
// background, is copied into the next box that shows the same text in the
// same look (font, palette, size, state, style, pixel ratio, background).
class WaitLabel final : public QLabel
{
public:
    explicit WaitLabel(QWidget *parent) : QLabel(parent) {}

    QSize sizeHint() const override { return hints().hint; }
    QSize minimumSizeHint() const override { return hints().minimum; }

    // Off: the label draws its text every time (for comparisons).
    static bool &drawingKept()
    {
        static bool kept = true;
        return kept;
    }
    static quint64 &drawingsMade()
    {
        static quint64 made = 0;
        return made;
    }
    static quint64 &drawingsCopied()
    {
        static quint64 copied = 0;
        return copied;
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (m_rendering || !drawingKept() || !paintKept())
            QLabel::paintEvent(event);
    }

private:
    struct Look
    {
        QString text;
        QFont font;
        QPalette palette;
        const QStyle *style = nullptr;
        QSize size;
        qreal dpr = 1;
        bool enabled = false;
        bool active = false;
        int direction = 0;
        int alignment = 0;
        int margin = 0;
        int indent = 0;
        bool wordWrap = false;
        QMargins margins;
        QRgba64 under{};
        QPixmap pixmap;
        bool sameAs(const Look &o) const
        {
            return text == o.text && font == o.font && palette == o.palette && style == o.style && size == o.size
                   && dpr == o.dpr && enabled == o.enabled && active == o.active && direction == o.direction
                   && alignment == o.alignment && margin == o.margin && indent == o.indent && wordWrap == o.wordWrap
                   && margins == o.margins && under == o.under;
        }
    };

    // The look as it stands; false where a copy would not be exact (the
    // label on anything but the box's own plain background, a frame, a
    // picture, rich text).
    bool lookNow(Look *look, QColor *under) const
    {
        const QWidget *box = parentWidget();
        if (!box || !box->isWindow() || autoFillBackground() || frameShape() != QFrame::NoFrame
            || textFormat() != Qt::PlainText || !pixmap().isNull() || size().isEmpty())
            return false;
        const QBrush back = box->palette().brush(box->backgroundRole());
        if (back.style() != Qt::SolidPattern || back.color().alpha() != 255)
            return false;
        *under = back.color();
        look->text = text();
        look->font = font();
        look->palette = palette();
        look->style = style();
        look->size = size();
        look->dpr = devicePixelRatioF();
        look->enabled = isEnabled();
        look->active = isActiveWindow();
        look->direction = int(layoutDirection());
        look->alignment = int(alignment());
        look->margin = margin();
        look->indent = indent();
        look->wordWrap = wordWrap();
        look->margins = contentsMargins();
        look->under = under->rgba64();
        return true;
    }

    static std::vector<Look> &kept()
    {
        static std::vector<Look> looks;
        return looks;
    }

    static const Look *keptLike(const Look &look)
    {
        for (const Look &k : kept()) {
            if (k.sameAs(look))
                return &k;
        }
        return nullptr;
    }

    bool paintKept()
    {
        Look look;
        QColor under;
        if (!lookNow(&look, &under))
            return false;
        const Look *found = keptLike(look);
        if (!found)
            return false;
        QPainter painter(this);
        painter.drawPixmap(0, 0, found->pixmap);
        ++drawingsCopied();
        return true;
    }

public:
    // Draws the text once over the box's background and keeps the drawing,
    // unless one with this look is kept already. Called outside a paint
    // event, once the box is on screen.
    void keepDrawing()
    {
        Look look;
        QColor under;
        if (!drawingKept() || !lookNow(&look, &under) || keptLike(look))
            return;
        QPixmap pm((QSizeF(look.size) * look.dpr).toSize());
        pm.setDevicePixelRatio(look.dpr);
        pm.fill(under);
        m_rendering = true;
        render(&pm, QPoint(), QRegion(), QWidget::RenderFlags());
        m_rendering = false;
        look.pixmap = pm;
        ++drawingsMade();
        std::vector<Look> &looks = kept();
        if (looks.size() >= 4)
            looks.erase(looks.begin());
        looks.push_back(std::move(look));
    }

private:
    bool m_rendering = false;

    struct Hints
    {
        QString text;
        QString font;
        const QStyle *style = nullptr;
        int dpi = 0;
        QMargins margins;
        int margin = 0;
        int indent = 0;
        int alignment = 0;
        bool wordWrap = false;
        QSize hint;
        QSize minimum;
        bool sameAs(const Hints &o) const
        {
            return text == o.text && font == o.font && style == o.style && dpi == o.dpi && margins == o.margins
                   && margin == o.margin && indent == o.indent && alignment == o.alignment && wordWrap == o.wordWrap;
        }
    };

    const Hints &hints() const
    {
        static std::vector<Hints> kept;
        Hints h;
        h.text = text();
        h.font = font().key();
        h.style = style();
        h.dpi = logicalDpiY();
        h.margins = contentsMargins();
        h.margin = margin();
        h.indent = indent();
        h.alignment = int(alignment());
        h.wordWrap = wordWrap();
        for (const Hints &k : kept) {
            if (k.sameAs(h))
                return k;
        }
        h.hint = QLabel::sizeHint();
        h.minimum = QLabel::minimumSizeHint();
        if (kept.size() >= 16)
            kept.clear();
        kept.push_back(std::move(h));
        return kept.back();
    }
};

} // namespace

void setWaitBoxDrawingKept(bool kept)
{
    WaitLabel::drawingKept() = kept;
}

quint64 waitBoxDrawingsMade()
{
    return WaitLabel::drawingsMade();
}

quint64 waitBoxDrawingsCopied()
{
    return WaitLabel::drawingsCopied();
}

namespace {

QPointer<QWidget> &slot()
{
    static QPointer<QWidget> s;
    return s;
}

} // namespace

QWidget *activeHandle()
{
    return slot().data();
}

void setActiveHandle(QWidget *window)
{
    slot() = window;
}

void closeActiveWaitBox()
{
    QPointer<QWidget> window = slot();
    slot().clear();
    if (window)
        window->close();
}

namespace {

constexpr Qt::WindowFlags kBoxFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// A box's window as the box made it, and what a new box's window would be
// placed from: the window it is over (its transient parent, over whose
// middle a new window is centred), that window's place and screen, and the
// box's size. Its own place is not: a window manager places a window shown
// again as it places a new one (wherever the last showing was moved to), and
// without one nothing moves it.
struct BoxWindow
{
    QPointer<QWidget> dialog;
    QPointer<WaitLabel> label;
    QPointer<QWidget> parent;
    bool parentless = true;
    QString text;
    QString title;
    QRect parentGeometry;
    QRect parentFrame;
    const QScreen *screen = nullptr;
    QSize sizeHint;
    QFont font;          // the label's
    QPalette palette;    // the label's
    QFont boxFont;
    QPalette boxPalette;
};

QRect geometryOf(const QWidget *w)
{
    return w ? w->geometry() : QRect();
}

QRect frameOf(const QWidget *w)
{
    return w ? w->frameGeometry() : QRect();
}

// The window shows what a box made afresh shows and is placed as one would
// be: nothing about it was changed since its box made it (a window handed
// out through window() may have been, and is never kept), and nothing a new
// box's window rests on changed since.
bool sameAsFresh(const BoxWindow &w, QWidget *parent, const QString &text)
{
    const QWidget *d = w.dialog.data();
    const WaitLabel *l = w.label.data();
    if (!d || !l || d->isVisible() || w.parentless != !parent || w.parent.data() != parent
        || d->parentWidget() != parent || w.text != text || l->text() != text)
        return false;
    if (parent
        && (parent->geometry() != w.parentGeometry || parent->frameGeometry() != w.parentFrame
            || !parent->isVisible()))
        return false;
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    return screen == w.screen && d->sizeHint() == w.sizeHint
           && w.title == Application::title() && d->windowTitle() == w.title && l->font() == w.font
           && l->palette() == w.palette && d->font() == w.boxFont && d->palette() == w.boxPalette;
}

// Box windows kept hidden after their box went, for the next box of the same
// text over the same window: on an X display, making, showing and dropping a
// native window costs several round trips to the display server each time.
std::vector<BoxWindow> &spareWindows()
{
    static std::vector<BoxWindow> spares;
    return spares;
}

bool &windowsKept()
{
    static bool kept = true;
    return kept;
}

quint64 &windowsReused()
{
    static quint64 reused = 0;
    return reused;
}

// On an X display, the focus events of a kept window that come while it is
// hidden are dropped, as those of a dropped box's destroyed window are: a
// window manager may give the box the focus just before it went.
class HiddenFocusFilter final : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t" || !message)
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const int type = event->response_type & ~0x80;
        if (type != XCB_FOCUS_IN && type != XCB_FOCUS_OUT)
            return false;
        const xcb_window_t target = reinterpret_cast<const xcb_focus_in_event_t *>(event)->event;
        for (const BoxWindow &w : spareWindows()) {
            const QWidget *d = w.dialog.data();
            if (d && !d->isVisible() && d->internalWinId() && xcb_window_t(d->internalWinId()) == target)
                return true;
        }
        return false;
    }
};

void dropSpareWindows()
{
    std::vector<BoxWindow> spares;
    spares.swap(spareWindows());
    for (BoxWindow &w : spares)
        delete w.dialog.data();
}

// A spare window unchanged in every other respect, whose box may have
// been closed by the program-wide handler (hidden, never deleted).
bool keepable(const BoxWindow &w)
{
    const QWidget *d = w.dialog.data();
    const WaitLabel *l = w.label.data();
    if (!d || !l || d->parentWidget() != w.parent.data() || w.parentless != !w.parent
        || d->windowFlags() != kBoxFlags || d->objectName() != QLatin1String("waitBox")
        || l->objectName() != QLatin1String("textLabel") || l->parentWidget() != d || l->text() != w.text
        || d->testAttribute(Qt::WA_DeleteOnClose) || d->testAttribute(Qt::WA_Resized) || d->testAttribute(Qt::WA_Moved)
        || d->testAttribute(Qt::WA_SetFont) || d->testAttribute(Qt::WA_SetPalette) || d->testAttribute(Qt::WA_SetStyle)
        || l->testAttribute(Qt::WA_SetFont) || l->testAttribute(Qt::WA_SetPalette) || l->testAttribute(Qt::WA_SetStyle)
        || !d->styleSheet().isEmpty() || !l->styleSheet().isEmpty() || d->windowModality() != Qt::NonModal
        || d->layoutDirection() != Qt::RightToLeft || l->alignment() != (Qt::AlignLeft | Qt::AlignVCenter)
        || l->textFormat() != Qt::PlainText || l->wordWrap()
        || d->windowTitle() != w.title || !d->isEnabled() || !l->isVisibleTo(d))
        return false;
    // Its own layout and text label and nothing else.
    const QObjectList &children = d->children();
    return children.size() == 2 && children.contains(const_cast<WaitLabel *>(l))
           && children.contains(d->layout());
}

} // namespace

void setWaitBoxWindowsKept(bool kept)
{
    windowsKept() = kept;
}

void dropKeptWaitBoxWindows()
{
    dropSpareWindows();
}

quint64 waitBoxWindowsReused()
{
    return windowsReused();
}

class WaitBox::Private
{
public:
    Private() { boxes().push_back(this); }
    ~Private() { std::erase(boxes(), this); }
    Q_DISABLE_COPY_MOVE(Private)

    BoxWindow box;
    QPointer<QWidget> previous; // the box that held the slot before this one
    bool recorded = false;
    bool handedOut = false; // window() gave it to the caller

    // A window kept hidden for a later box is gone for the slot and for the
    // boxes that would give it back to the slot, as a destroyed one is.
    static void forget(const QWidget *window)
    {
        if (slot() == window)
            slot().clear();
        for (Private *p : boxes())
            if (p->previous == window)
                p->previous.clear();
    }

private:
    // Those of the boxes that exist now.
    static std::vector<Private *> &boxes()
    {
        static std::vector<Private *> all;
        return all;
    }
};

WaitBox::WaitBox(const QString &text, Slot slotUse) : d(new Private)
{
    QWidget *parent = QApplication::activeWindow();
    std::vector<BoxWindow> &spares = spareWindows();
    // Spares whose parent went were deleted with it.
    std::erase_if(spares, [](const BoxWindow &w) { return !w.dialog; });
    auto spare = std::find_if(spares.begin(), spares.end(),
                              [&](const BoxWindow &w) { return sameAsFresh(w, parent, text); });
    QWidget *dialog = nullptr;
    WaitLabel *label = nullptr;
    if (windowsKept() && spare != spares.end()) {
        d->box = std::move(*spare);
        spares.erase(spare);
        dialog = d->box.dialog.data();
        label = d->box.label.data();
        ++windowsReused();
    } else {
        dialog = new QWidget(parent, kBoxFlags);
        dialog->setObjectName(QStringLiteral("waitBox"));
        d->box.title = Application::title();
        dialog->setWindowTitle(d->box.title);
        dialog->setLayoutDirection(Qt::RightToLeft);
        dialog->setWindowModality(Qt::NonModal);
        auto *layout = new QHBoxLayout(dialog);
        layout->setContentsMargins(24, 18, 24, 18);
        label = new WaitLabel(dialog);
        label->setObjectName(QStringLiteral("textLabel"));
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
        layout->addWidget(label);
        d->box.dialog = dialog;
        d->box.label = label;
        d->box.parent = parent;
        d->box.parentless = !parent;
        d->box.text = text;
        d->box.parentGeometry = geometryOf(parent);
        d->box.parentFrame = frameOf(parent);
        d->box.screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    }

    if (slotUse == Slot::Record) {
        d->previous = activeHandle();
        setActiveHandle(dialog);
        d->recorded = true;
    }
    dialog->show();
    dialog->raise();
    // Paint it now: the work that follows blocks the event loop.
    dialog->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Kept for the next box, drawn again in the state the box is in now.
    if (d->box.dialog) {
        label->keepDrawing();
        d->box.sizeHint = dialog->sizeHint();
        d->box.font = label->font();
        d->box.palette = label->palette();
        d->box.boxFont = dialog->font();
        d->box.boxPalette = dialog->palette();
    }
}

WaitBox::~WaitBox()
{
    release();
    delete d;
}

QString WaitBox::defaultText()
{
    return QStringLiteral("در حال دریافت اطلاعات، لطفا اندکی صبر کنید.          ");
}

QWidget *WaitBox::window() const
{
    d->handedOut = true;
    return d->box.dialog.data();
}

void WaitBox::release()
{
    if (d->recorded) {
        if (activeHandle() == d->box.dialog.data() || !activeHandle())
            setActiveHandle(d->previous.data());
        d->recorded = false;
    }
    if (!d->box.dialog)
        return;
    bool keep = windowsKept() && !d->handedOut && keepable(d->box);
    d->box.dialog->hide();
    // A window that took the focus is dropped as before: dropping it is what
    // hands the focus back where the platform does not take it from a
    // hidden window.
    if (keep
        && (QApplication::activeWindow() == d->box.dialog.data()
            || (QGuiApplication::focusWindow() && QGuiApplication::focusWindow() == d->box.dialog->windowHandle())))
        keep = false;
    if (!keep) {
        delete d->box.dialog.data();
        d->box = BoxWindow();
        return;
    }
    // Two at most (a box opened inside another's wait); the oldest goes.
    std::vector<BoxWindow> &spares = spareWindows();
    if (spares.size() >= 2) {
        delete spares.front().dialog.data();
        spares.erase(spares.begin());
    }
    // The spares go before the application object does.
    static QPointer<QCoreApplication> cleanedBy;
    if (cleanedBy != QCoreApplication::instance()) {
        cleanedBy = QCoreApplication::instance();
        qAddPostRoutine(dropSpareWindows);
        static auto *filter = new HiddenFocusFilter; // kept to the program's end
        QCoreApplication::instance()->installNativeEventFilter(filter);
    }
    Private::forget(d->box.dialog.data());
    spares.push_back(std::move(d->box));
    d->box = BoxWindow();
}

} // namespace qui
