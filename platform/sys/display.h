#pragma once

#include <QSize>

#include <optional>

namespace qsys {

// Height and width in pixels of the whole monitor (not its work area) that
// holds the program's foremost window; the primary monitor when no window is
// active. Both are 0 when the platform reports no screen.
void getMonitoreResulution(int &h, int &w);

// Replaces the measured size, for tests; std::nullopt measures again.
void setMonitorSizeOverride(std::optional<QSize> size);

} // namespace qsys
