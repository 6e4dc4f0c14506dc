/*
 * Turns each chart's series colours into one ';'-ended text and back, and stores these texts per
 * window in an INI-style file. save writes the file, then rereads it to confirm every value; load
 * applies whatever it finds.
 */
#include "client/core/chartcolorstore.h"

#include "platform/ui/charts/chart.h"
#include "platform/ui/charts/colors.h"
#include "platform/ui/inifile.h"

#include <QWidget>

namespace chartcolors {

namespace {

QString keyOf(const qchart::Chart &chart)
{
    // The key depends only on the chart's object name, so two charts of one window with the same
    // name share one key.
    return QStringLiteral("color_") + chart.objectName();
}

} // namespace

QString colorsText(const qchart::Chart &chart)
{
    QString text;
    for (int i = 0; i < chart.seriesCount(); ++i)
        text += qchart::colorToText(chart.series(i)->color()) + QLatin1Char(';');
    return text;
}

void applyColorsText(qchart::Chart &chart, const QString &text)
{
    const QStringList pieces = text.split(QLatin1Char(';'));
    // The loop stops at whichever list runs out first. The empty piece after the last ';' and any
    // extra pieces are ignored, and extra series keep their colours.
    for (int i = 0; i < chart.seriesCount() && i < pieces.size(); ++i) {
        if (const auto colour = qchart::textToColor(pieces.at(i)))
            chart.series(i)->setColor(*colour);
    }
}

bool save(const QWidget &window, const QString &file)
{
    qui::IniFile ini(file);
    const QString section = window.objectName();
    const auto charts = window.findChildren<qchart::Chart *>();
    for (const qchart::Chart *chart : charts) {
        if (!ini.setValue(section, keyOf(*chart), colorsText(*chart)).ok())
            return false;
    }
    if (!ini.save().ok())
        return false;
    // Read back what was written.
    const qui::IniFile check(ini.path());
    // A value that reads back differently from the chart's current text counts as a failed save.
    for (const qchart::Chart *chart : charts) {
        if (check.value(section, keyOf(*chart)) != colorsText(*chart))
            return false;
    }
    return true;
}

void load(QWidget &window, const QString &file)
{
    const qui::IniFile ini(file);
    if (!ini.status().ok())
        return;
    const QString section = window.objectName();
    for (qchart::Chart *chart : window.findChildren<qchart::Chart *>())
        applyColorsText(*chart, ini.value(section, keyOf(*chart)));
}

QString settingsFile(const QString &folder)
{
    return qui::IniFile::findFile(folder, QStringLiteral("setting.qvl"));
}

} // namespace chartcolors
