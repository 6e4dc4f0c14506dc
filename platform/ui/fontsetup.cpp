#include "platform/ui/fontsetup.h"

#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>

#include <future>
#include <mutex>

namespace qui {

namespace {

std::mutex g_mutex;
std::shared_future<void> g_setup;
std::future<void> g_databaseRead;

} // namespace

void startFontSetup()
{
    const std::lock_guard lock(g_mutex);
    if (g_setup.valid())
        return;
    // FcInit() loads the settings and the font lists into fontconfig's
    // current configuration; Qt's font database reads them from there.
    g_setup = std::async(std::launch::async, [] { FcInit(); }).share();
}

void awaitFontSetup()
{
    std::shared_future<void> setup;
    {
        const std::lock_guard lock(g_mutex);
        setup = g_setup;
    }
    if (setup.valid())
        setup.wait();
}

void startFontDatabaseRead()
{
    const std::lock_guard lock(g_mutex);
    if (g_databaseRead.valid())
        g_databaseRead.wait();
    // The database's functions are thread-safe; the list itself is not needed.
    g_databaseRead = std::async(std::launch::async, [] { QFontDatabase::families(); });
}

void awaitFontDatabaseRead()
{
    const std::lock_guard lock(g_mutex);
    if (g_databaseRead.valid())
        g_databaseRead.wait();
}

} // namespace qui
