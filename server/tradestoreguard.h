#pragma once

#include "platform/mysql/types.h"

#include <QList>
#include <QPair>
#include <QString>

namespace Statements {
struct Statement;
}

// The chart viewer's store of today's prices (catalog TradesStoreToday). The
// client sends a "replace into" of seven columns, which would delete the day's
// row and write it back without its closing price, adjusted prices, flows and
// ratios. The server runs it instead as an upsert of those seven columns, and
// only when the four prices are positive numbers (every thousands separator
// removed) and the date is today's; anything else is refused and nothing is
// written.
namespace TradeStoreGuard {

bool applies(const Statements::Statement &statement);

// "insert into trades (...) values (...) on duplicate key update" of the seven columns.
QString upsertText();

// Checks the call's name/value pairs against today's date (days since
// 1899-12-30, the server's local time) and gives the upsert's parameters.
// False with `error` set when the store is refused.
bool bind(const QList<QPair<QString, QString>> &pairs, double today, qmysql::Params *out, QString *error);

} // namespace TradeStoreGuard
