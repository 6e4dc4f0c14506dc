#include "client/core/programexit.h"

#include "platform/ui/fontsetup.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <cstdio>
#include <cstdlib>

namespace {

std::function<void()> &handler()
{
    static std::function<void()> h;
    return h;
}

int g_count = 0;

} // namespace

void endProgram()
{
    ++g_count;
    if (handler()) {
        handler()();
        return;
    }
    // The windows and the connections live until the end; nothing is saved on
    // the way out, so the process ends here. A picture still being drawn on a
    // pool worker is finished first: the exit takes Qt's globals away.
    QThreadPool::globalInstance()->waitForDone();
    qui::awaitFontWorkers();
    std::fflush(nullptr);
    std::exit(0);
}

void setEndProgramHandler(std::function<void()> h)
{
    handler() = std::move(h);
}

int endProgramCount()
{
    return g_count;
}
