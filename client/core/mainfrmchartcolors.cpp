/*
 * Saves and loads a widget's chart colours in the settings file under files_path; a null widget
 * does nothing.
 */
#include "client/core/mainfrm.h"

#include "client/core/chartcolorstore.h"

void TmainFrm::saveChartColor(QWidget *f)
{
    if (f)
        chartcolors::save(*f, chartcolors::settingsFile(files_path));
}

void TmainFrm::loadChartColor(QWidget *f)
{
    if (f)
        chartcolors::load(*f, chartcolors::settingsFile(files_path));
}
