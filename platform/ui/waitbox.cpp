#include "platform/ui/waitbox.h"

#include "platform/ui/application.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStyle>

#include <vector>

namespace qui {

namespace {

// The box's text label. A new box is made for every wait, and its label would
// measure its text (shaped twice over) for the layout each time: the sizes of
// a text in a font are kept for the next box.
class WaitLabel final : public QLabel
{
public:
    explicit WaitLabel(QWidget *parent) : QLabel(parent) {}

    QSize sizeHint() const override { return hints().hint; }
    QSize minimumSizeHint() const override { return hints().minimum; }

private:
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
