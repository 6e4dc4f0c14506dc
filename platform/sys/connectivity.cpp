/*
 * Decides whether the system is online from the network-information backend's reachability. A scan
 * of the network interfaces is used only when the backend has no answer. prepareConnectivity may
 * start the plugin listing on a pool worker; the first backend query waits for it through a shared
 * future.
 */
#include "platform/sys/connectivity.h"

#include <QCoreApplication>
#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QThreadPool>

#include <future>
#include <memory>
#include <mutex>

namespace qsys {

namespace {

std::optional<bool> g_override;

std::mutex g_preparedMutex;
std::shared_future<void> g_prepared; // the plugins' loading, once started

void waitForPrepared()
{
    // The future is copied under the lock and waited on outside it. Without an earlier
    // prepareConnectivity call the future is invalid and nothing waits.
    std::shared_future<void> prepared;
    {
        const std::lock_guard lock(g_preparedMutex);
        prepared = g_prepared;
    }
    if (prepared.valid())
        prepared.wait();
}

int backendReachability()
{
    if (!QCoreApplication::instance())
        return -1;
    waitForPrepared();
    // Static, so the backend load is tried once per process; after a failed load every later call
    // returns -1.
    static const bool loaded = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    QNetworkInformation *info = loaded ? QNetworkInformation::instance() : nullptr;
    return info ? static_cast<int>(info->reachability()) : -1;
}

} // namespace

void prepareConnectivity()
{
    if (!QCoreApplication::instance())
        return;
    const std::lock_guard lock(g_preparedMutex);
    if (g_prepared.valid())
        return;
    // The promise is shared with the task so it outlives this call; set_value comes after the
    // catch, so waiters are released even when the listing throws.
    auto done = std::make_shared<std::promise<void>>();
    g_prepared = done->get_future().share();
    // Lists the backends: Qt's plugin loader opens every network-information
    // plugin and makes its factory, under Qt's own locks.
    QThreadPool::globalInstance()->start([done] {
        try {
            QNetworkInformation::availableBackends();
        } catch (...) {
        }
        done->set_value();
    });
}

void setConnectedOverride(std::optional<bool> connected)
{
    g_override = connected;
}

bool connectedFrom(int reachability, bool interfaceUp)
{
    using R = QNetworkInformation::Reachability;
    switch (reachability) {
    case static_cast<int>(R::Disconnected):
        return false;
    case static_cast<int>(R::Local):
    case static_cast<int>(R::Site):
    case static_cast<int>(R::Online):
        return true;
    default: // unknown, or no backend
        return interfaceUp;
    }
}

bool anyNetworkInterfaceUp()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        const auto flags = iface.flags();
        // Interfaces that are down, not running or loopback are skipped; one remaining interface
        // with any address is enough.
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)
            || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        if (!iface.addressEntries().isEmpty())
            return true;
    }
    return false;
}

bool IsConnected()
{
    if (g_override)
        return *g_override;
    const int reachability = backendReachability();
    // The interfaces are looked at only when the backend cannot tell.
    const bool backendKnows = reachability > static_cast<int>(QNetworkInformation::Reachability::Unknown);
    // The interface scan runs only for -1 or Unknown; for a known state connectedFrom ignores its
    // second argument.
    return connectedFrom(reachability, !backendKnows && anyNetworkInterfaceUp());
}

} // namespace qsys
