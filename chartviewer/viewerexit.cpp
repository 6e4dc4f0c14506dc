/*
 * Keeps one replaceable handler in a function-local static; endViewer calls it when set, and
 * otherwise flushes all output streams and exits with code 1.
 */
#include "chartviewer/viewerexit.h"

#include <cstdio>
#include <cstdlib>

namespace {

std::function<void()> &handler()
{
    static std::function<void()> h;
    return h;
}

} // namespace

void endViewer()
{
    if (handler()) {
        handler()();
        return;
    }
    std::fflush(nullptr);
    std::exit(1);
}

void setEndViewerHandler(std::function<void()> h)
{
    handler() = std::move(h);
}
