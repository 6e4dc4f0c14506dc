#pragma once

class QWidget;

namespace qui {

// Switches a window's transparent background on or off: where the window's own
// background colour would be painted, the desktop shows through.
void SetTransparent(QWidget *form, bool value);

} // namespace qui
