#include "platform/ui/waitbox.h"

#include "platform/ui/application.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QStyle>

#include <vector>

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

class WaitBox::Private
{
public:
    QPointer<QWidget> dialog;
    QPointer<QWidget> previous; // the box that held the slot before this one
    bool recorded = false;
};

WaitBox::WaitBox(const QString &text, Slot slotUse) : d(new Private)
{
    auto *dialog = new QWidget(QApplication::activeWindow(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog->setObjectName(QStringLiteral("waitBox"));
    dialog->setWindowTitle(Application::title());
    dialog->setLayoutDirection(Qt::RightToLeft);
    dialog->setWindowModality(Qt::NonModal);
    auto *layout = new QHBoxLayout(dialog);
    layout->setContentsMargins(24, 18, 24, 18);
    auto *label = new WaitLabel(dialog);
    label->setObjectName(QStringLiteral("textLabel"));
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    layout->addWidget(label);
    d->dialog = dialog;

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
    if (d->dialog)
        label->keepDrawing();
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
    return d->dialog.data();
}

void WaitBox::release()
{
    if (d->recorded) {
        if (activeHandle() == d->dialog.data() || !activeHandle())
            setActiveHandle(d->previous.data());
        d->recorded = false;
    }
    if (d->dialog) {
        d->dialog->hide();
        delete d->dialog.data();
    }
}

} // namespace qui
