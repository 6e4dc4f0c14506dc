#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QDialog;

// Starting the chart viewer zentorav for the current company: the hub does it
// for the candlestick choice (result 1000) of the chart-kind dialog. The viewer gets its seven arguments as a
// list (never one command line): the symbol, the period in days of the span
// list ("7", "30", "90", "180", "360"), "no_url" and "offline" (the hub never
// asks it to store prices), the data connection's host, the data path
// ("Internet" or "Local"), and "real" for unadjusted prices (an empty text
// for adjusted ones).
namespace ChartViewerStart {

// `spanIndex`: item of the span list (0 one week ... 4 one year; anything
// else is one year). `priceKindIndex`: 0 unadjusted, 1 adjusted.
QStringList arguments(const QString &symbol, int spanIndex, int priceKindIndex, const QString &host,
                      const QString &serverType);

// The program: the setting "ChartViewer/Program", else "zentorav" beside the
// running program.
QString program();

// Starts the viewer detached with arguments() for the current company, the
// data connection's host and the data path; the span and price kind come
// from the dialog's lists `ComboBox1` and `ComboBox2` (one year and
// unadjusted when the dialog has none). False with an error box when the
// program cannot be started.
bool startForCurrentCompany(QDialog *chartKindDialog);

// Tests replace the process start; an empty function restores it.
using Starter = std::function<bool(const QString &program, const QStringList &arguments)>;
void setStarter(Starter starter);

} // namespace ChartViewerStart
