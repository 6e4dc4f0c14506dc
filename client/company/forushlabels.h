#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

// Texts and colours of the monthly production and sales window, apart from
// its controls.
namespace forush {

// The 13 bottom-axis labels of fiscal months 1..12 and the next year's first
// month, for a fiscal year that begins in calendar month `firstMonth` (1..12).
// Without a known first month (-1, or anything outside 1..12) the fiscal
// month numbers stand in for the names.
QStringList monthLabels(int firstMonth);

// The foot of the monthly chart: the twelve months in quarters, two a line.
QString quarterFoot(int firstMonth);

// The colour of the n-th year series (from 1): the six colours of the window,
// then four more so that ten years stay apart.
QColor yearColor(int n);

enum class CompanyType { Producing, Service, Other };
CompanyType companyType(const QString &namadType);

// The legend text of a year's series.
QString yearTitle(int year);

// The product chart's field for the measure (0 amount, 1 price, 2 production,
// 3 sales quantity) and view.
QString productField(int measure, bool cumulative);
// Its title: the measure's text, the view, the product in guillemets.
QString productTitle(const QString &measureText, bool cumulative, const QString &product, CompanyType type);
// Its left-axis title.
QString productAxisTitle(int measure, const QString &unit);

} // namespace forush
