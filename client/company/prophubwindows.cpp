/*
 * Keeps one process-wide table of hub windows, with a guarded pointer for each HubWindow value,
 * and one stored peers callback, all held in function-local statics.
 */
#include "client/company/prophubwindows.h"

#include <QDialog>
#include <QPointer>

#include <array>

namespace {

// Sized from Nav, so Nav must stay the last enumerator or later windows would index past the
// array.
constexpr size_t kWindows = size_t(HubWindow::Nav) + 1;

std::array<QPointer<QDialog>, kWindows> &windows()
{
    static std::array<QPointer<QDialog>, kWindows> list;
    return list;
}

std::function<void()> &peers()
{
    static std::function<void()> action;
    return action;
}

} // namespace

void registerHubWindow(HubWindow which, QDialog *window)
{
    windows()[size_t(which)] = window;
}

QDialog *hubWindow(HubWindow which)
{
    // QPointer clears itself when its dialog is destroyed, so a closed and deleted window reads
    // back as nullptr.
    return windows()[size_t(which)].data();
}

bool hubWindowShowing(HubWindow which)
{
    const QDialog *w = hubWindow(which);
    return w && w->isVisible();
}

void registerPeersAction(std::function<void()> action)
{
    peers() = std::move(action);
}

const std::function<void()> &peersAction()
{
    return peers();
}
