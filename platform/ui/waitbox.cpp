#include "platform/ui/waitbox.h"

#include "platform/ui/application.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

namespace qui {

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
    auto *label = new QLabel(dialog);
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
