#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace qchart {

class Chart;

// `fileName` with its extension replaced by ".jpg" (added when it has none).
QString jpegFileName(const QString &fileName);

// Copies the chart to the clipboard as a bitmap and saves the clipboard's
// picture with BmpToJpgClipboard as `jpegFileName(fileName)`, which it returns.
// Raises QuarvelError when the file cannot be written.
QString saveChartPicture(Chart *chart, const QString &fileName);

// The save-picture button: asks for a file name (the dialog with the filter
// "JPEG Pictures (*.jpg)", or `chooser` when given, which tests use) and saves
// the chart there. Returns the file written, empty when cancelled.
QString askAndSaveChartPicture(QWidget *parent, Chart *chart, const std::function<QString()> &chooser = {});

} // namespace qchart
