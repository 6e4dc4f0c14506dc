#pragma once

#include <QString>

// Saves the clipboard's picture as a JPEG file, replacing an existing one. Does
// nothing when the clipboard holds no picture; raises QuarvelError when the file
// cannot be written.
void BmpToJpgClipboard(const QString &jpgFile);
