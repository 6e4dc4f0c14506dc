/*
 * Reports the size of the monitor that holds the focused window, falling back to the primary
 * screen, unless a test override is set.
 */
#include "platform/sys/display.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace qsys {

namespace {
std::optional<QSize> g_override;
}

void setMonitorSizeOverride(std::optional<QSize> size)
{
    g_override = size;
}

void getMonitoreResulution(int &h, int &w)
{
    // Both start at 0, so each early return reports that there is no screen.
    h = 0;
    w = 0;
    if (g_override) {
        h = g_override->height();
        w = g_override->width();
        return;
    }
    // A console-only application has no screens to ask.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    QScreen *screen = nullptr;
    if (QWindow *front = QGuiApplication::focusWindow())
        screen = front->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize size = screen->geometry().size();
    h = size.height();
    w = size.width();
}

} // namespace qsys
