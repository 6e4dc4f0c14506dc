#pragma once

#include "common/statements.h"
#include "platform/mysql/types.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Turns the parameters of a call into statement parameters: the name/value pairs
// of GetTable and GetTableTessavar1, or the "^"-joined lists of
// ModifyTableWithArray. Pairs with an empty name are ignored; names match
// placeholders regardless of case; the statement's numeric parameters are bound
// as numbers (an empty value as NULL).
namespace ParamBinder {

using Pair = QPair<QString, QString>;

bool fromPairs(const Statements::Statement &statement, const QList<Pair> &pairs, qmysql::Params *out,
               QString *error);

// Splits `names` and `values` at "^"; unequal counts are an error.
bool splitLists(const QString &names, const QString &values, QList<Pair> *out, QString *error);

// True when the names of `pairs` are exactly the placeholders of `sqlText`, each
// once (letter case aside) and none empty; else false with the reason. A write
// whose names are off would put values into other columns.
bool namesArePlaceholders(const QString &sqlText, const QList<Pair> &pairs, QString *error);

// A value as a number: an integer when it is one, else a decimal number. False
// for any other text.
bool toNumber(const QString &text, QVariant *out);

// The value of the first pair named `name` (any letter case); false when none.
bool valueOf(const QList<Pair> &pairs, const QString &name, QString *value);

} // namespace ParamBinder
