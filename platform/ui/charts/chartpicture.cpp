/*
 * Saves a chart's picture as a JPEG file by way of the clipboard. The file name first gets a
 * ".jpg" extension, then the chart's picture is put on the clipboard, and BmpToJpgClipboard writes
 * the clipboard's picture to that name. askAndSaveChartPicture takes the name from a dialog or an
 * injected chooser and does nothing when the name is empty.
 */
#include "platform/ui/charts/chartpicture.h"

#include "common/clipboardjpeg.h"
#include "platform/ui/charts/chart.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>

namespace qchart {

QString jpegFileName(const QString &fileName)
{
    const QFileInfo info(fileName);
    // completeBaseName drops only the last suffix: "report.txt" gives "report" and "a.b.c" gives
    // "a.b". A name with no suffix, such as "report", is kept whole.
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    const QString dir = info.path();
    const QString name = base + QStringLiteral(".jpg");
    // For a bare "chart", path() is "." and the result is just "chart.jpg". A name that begins
    // with "./" keeps its folder through QDir::filePath.
    return dir == QStringLiteral(".") && !fileName.startsWith(QStringLiteral("./")) ? name
                                                                                     : QDir(dir).filePath(name);
}

QString saveChartPicture(Chart *chart, const QString &fileName)
{
    const QString target = jpegFileName(fileName);
    // The clipboard's previous contents are replaced. The picture must be there before
    // BmpToJpgClipboard runs, because that call saves whatever picture the clipboard holds.
    QGuiApplication::clipboard()->setImage(chart->picture());
    BmpToJpgClipboard(target);
    return target;
}

QString askAndSaveChartPicture(QWidget *parent, Chart *chart, const std::function<QString()> &chooser)
{
    const QString chosen = chooser ? chooser()
                                   : QFileDialog::getSaveFileName(parent, QString(), QString(),
                                                                  QStringLiteral("JPEG Pictures (*.jpg)"));
    // On cancel, neither the clipboard nor any file is touched.
    if (chosen.isEmpty())
        return QString();
    return saveChartPicture(chart, chosen);
}

} // namespace qchart
