#pragma once

#include <functional>

// Ending the program at once: after a fatal start-up failure and on the
// lost-connection dialog's Cancel. The default handler ends the process; tests
// put in one that records the request and returns, and the caller then
// abandons what it was doing.
void endProgram();
void setEndProgramHandler(std::function<void()> handler);
// How often endProgram() was called (the default handler never returns).
int endProgramCount();
