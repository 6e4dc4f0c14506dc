#pragma once

#include <QString>

class QWidget;

namespace qchart {
class Chart;
}

// The series colours of chart windows in "setting.qvl": one section per window
// (its object name), one key "color_" + chart name per chart of the window,
// the value each series' colour in the stored colour form followed by ";".
namespace chartcolors {

// The value of one chart: "clRed;$00CBC0FF;" (empty without series).
QString colorsText(const qchart::Chart &chart);
// Gives series i the colour of piece i for as long as both exist; an empty
// piece or one that does not read as a colour leaves that series' colour.
void applyColorsText(qchart::Chart &chart, const QString &text);

// Writes every chart of `window`; false when the file could not be written
// (the file on disk is then the one before).
bool save(const QWidget &window, const QString &file);
// Reads every chart of `window`; a missing, unreadable or partly written file
// leaves the colours the charts have.
void load(QWidget &window, const QString &file);

// The settings file in a data folder ("setting.qvl", matched regardless of case).
QString settingsFile(const QString &folder);

} // namespace chartcolors
