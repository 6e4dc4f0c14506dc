#pragma once

#include <functional>

// Ending the viewer after a fatal failure. The default ends the process with
// exit code 1; tests put in a handler that records the request and returns,
// and the caller then abandons what it was doing.
void endViewer();
void setEndViewerHandler(std::function<void()> handler);
