#include "platform/ui/fontsetup.h"

#include "platform/ui/persianfont.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>

#include <future>
#include <mutex>

namespace qui {

namespace {

std::mutex g_mutex;
std::shared_future<void> g_setup;
std::future<QHash<QString, QString>> g_files;
std::future<void> g_databaseRead;

// The workers use Qt's and fontconfig's globals: every application object
// waits for them as it goes, whether or not it is ours.
void waitAtTheEnd()
{
    static std::once_flag once;
    std::call_once(once, [] { qAddPostRoutine(&awaitFontWorkers); });
}

} // namespace

void startFontSetup()
{
    const std::lock_guard lock(g_mutex);
    if (g_setup.valid())
        return;
    // FcInit() loads the settings and the font lists into fontconfig's
    // current configuration; Qt's font database reads them from there.
    g_setup = std::async(std::launch::async, [] { FcInit(); }).share();
    g_files = std::async(std::launch::async, [] { return fontFilesIn(fontSearchDirs()); });
    waitAtTheEnd();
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

std::optional<QHash<QString, QString>> takeDefaultFontFiles()
{
    std::future<QHash<QString, QString>> files;
    {
        const std::lock_guard lock(g_mutex);
        files = std::move(g_files);
    }
    if (!files.valid())
        return std::nullopt;
    return files.get();
}

void startFontDatabaseRead()
{
    const std::lock_guard lock(g_mutex);
    if (g_databaseRead.valid())
        g_databaseRead.wait();
    // The database's functions are thread-safe; the list itself is not needed.
    g_databaseRead = std::async(std::launch::async, [] { QFontDatabase::families(); });
    waitAtTheEnd();
}

void awaitFontDatabaseRead()
{
    const std::lock_guard lock(g_mutex);
    if (g_databaseRead.valid())
        g_databaseRead.wait();
}

void awaitFontWorkers()
{
    awaitFontSetup();
    {
        const std::lock_guard lock(g_mutex);
        if (g_files.valid())
            g_files.wait();
    }
    awaitFontDatabaseRead();
}

} // namespace qui
