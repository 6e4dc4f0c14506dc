/*
 * Wraps the platform wait box. The constructor makes its window a captioned dialog of the owner,
 * fixes its size, centres it on the owner's screen or the primary one, and paints it at once.
 * window() returns the box's window.
 */
#include "chartviewer/waitpopup.h"

#include "chartviewer/viewertexts.h"
#include "platform/ui/waitbox.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>

WaitPopup::WaitPopup(QWidget *owner) : m_box(std::make_unique<qui::WaitBox>(ViewerTexts::PleaseWait))
{
    QWidget *w = m_box->window();
    if (!w)
        return;
    w->setObjectName(QStringLiteral("waitPopup"));
    // A bordered window with a system menu and a sizing frame.
    const Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    // Setting the parent with flags hides the window, so it is shown afterwards. With no owner,
    // the window keeps its current parent.
    w->setParent(owner ? owner : w->parentWidget(), flags);
    if (auto *label = w->findChild<QLabel *>(QStringLiteral("textLabel")))
        label->setAlignment(Qt::AlignCenter);
    w->resize(Width, Height);
    QScreen *screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame(QPoint(), w->size());
        frame.moveCenter(screen->geometry().center());
        w->move(frame.topLeft());
    }
    w->show();
    w->raise();
    w->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

WaitPopup::~WaitPopup() = default;

QWidget *WaitPopup::window() const
{
    return m_box->window();
}
