#pragma once

#include <QString>

// A price as the price pages write it: digits with thousands separators
// ("1,234,567"), perhaps with a decimal fraction. Both the chart viewer, before
// it shows and stores today's prices, and the server, before it writes them,
// read a figure through this one rule.
namespace PriceFigure {

// The figure without blanks around it and without any thousands separator:
// "1,234,567" gives "1234567". Empty when the rest is not a positive number
// of Latin digits (an optional "." and fraction allowed).
QString normalise(const QString &text);

// True when normalise() gives a figure.
inline bool isValid(const QString &text) { return !normalise(text).isEmpty(); }

} // namespace PriceFigure
