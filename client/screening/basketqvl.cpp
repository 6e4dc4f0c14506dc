#include "client/screening/basketqvl.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace Basket {

namespace {

const QString kMagic = QStringLiteral("QVL 1");
const QString kNull = QStringLiteral("\\N");

QString escaped(const QVariant &value)
{
    if (value.isNull())
        return kNull;
    QString text = value.typeId() == QMetaType::Bool ? (value.toBool() ? QStringLiteral("1") : QStringLiteral("0"))
                                                     : value.toString();
    QString out;
    out.reserve(text.size());
    for (const QChar c : std::as_const(text)) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

// Undoes escaped(); nullopt for an unknown escape.
std::optional<QString> unescaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        if (++i == text.size())
            return std::nullopt;
        switch (text.at(i).unicode()) {
        case '\\': out += QLatin1Char('\\'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 'r': out += QLatin1Char('\r'); break;
        default: return std::nullopt;
        }
    }
    return out;
}

std::optional<QVariant> typed(const QString &text, qdata::FieldType type)
{
    bool ok = true;
    switch (type) {
    case qdata::FieldType::String:
        return QVariant(text);
    case qdata::FieldType::Integer:
    case qdata::FieldType::LargeInt: {
        const qint64 v = text.toLongLong(&ok);
        return ok ? std::optional<QVariant>(QVariant(v)) : std::nullopt;
    }
    case qdata::FieldType::Float:
    case qdata::FieldType::DateTime: {
        const double v = text.toDouble(&ok);
        return ok ? std::optional<QVariant>(QVariant(v)) : std::nullopt;
    }
    case qdata::FieldType::Boolean:
        if (text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return QVariant(true);
        if (text == QLatin1String("0") || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return QVariant(false);
        return std::nullopt;
    }
    return std::nullopt;
}

QvlResult failure(int line, const QString &what)
{
    QvlResult r;
    r.ok = false;
    r.message = QStringLiteral("line %1: %2").arg(line).arg(what);
    return r;
}

} // namespace

QvlResult parseQvl(const QByteArray &bytes)
{
    const auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return failure(1, QStringLiteral("the file is not UTF-8 text"));

    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);

    if (lines.isEmpty() || lines.first() != kMagic)
        return failure(1, QStringLiteral("not a watch-list table (\"%1\" expected)").arg(kMagic));
    if (lines.size() < 2 || lines.at(1).isEmpty())
        return failure(2, QStringLiteral("no field definitions"));

    QvlResult result;
    for (const QString &def : lines.at(1).split(QLatin1Char('\t'))) {
        const QStringList parts = def.split(QLatin1Char(':'));
        qdata::ColumnInfo col;
        col.name = parts.at(0).trimmed();
        if (col.name.isEmpty() || parts.size() > 3)
            return failure(2, QStringLiteral("bad field definition \"%1\"").arg(def));
        if (parts.size() >= 2 && !qdata::fieldTypeFromName(parts.at(1).trimmed(), &col.type))
            return failure(2, QStringLiteral("unknown field type \"%1\"").arg(parts.at(1)));
        if (parts.size() == 3) {
            bool ok = false;
            col.size = parts.at(2).trimmed().toInt(&ok);
            if (!ok || col.size < 0)
                return failure(2, QStringLiteral("bad field size \"%1\"").arg(parts.at(2)));
        }
        result.table.columns << col;
    }

    const qsizetype width = result.table.columns.size();
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const int lineNo = int(i) + 1;
        const QStringList values = lines.at(i).split(QLatin1Char('\t'));
        if (values.size() != width)
            return failure(lineNo, QStringLiteral("%1 values for %2 fields").arg(values.size()).arg(width));
        QList<QVariant> row;
        row.reserve(width);
        for (qsizetype c = 0; c < width; ++c) {
            if (values.at(c) == kNull) {
                row << QVariant();
                continue;
            }
            const std::optional<QString> raw = unescaped(values.at(c));
            if (!raw)
                return failure(lineNo, QStringLiteral("bad escape in field %1").arg(result.table.columns.at(c).name));
            const std::optional<QVariant> value = typed(*raw, result.table.columns.at(c).type);
            if (!value)
                return failure(lineNo, QStringLiteral("\"%1\" is not a value of field %2")
                                           .arg(*raw, result.table.columns.at(c).name));
            row << *value;
        }
        result.table.rows << row;
    }
    return result;
}

QvlResult readQvl(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QvlResult r;
        r.ok = false;
        r.message = file.errorString();
        return r;
    }
    return parseQvl(file.readAll());
}

QByteArray formatQvl(const qdata::ResultSet &table)
{
    QStringList defs;
    for (const qdata::ColumnInfo &col : table.columns) {
        QString def = col.name + QLatin1Char(':') + qdata::fieldTypeName(col.type);
        if (col.size > 0)
            def += QLatin1Char(':') + QString::number(col.size);
        defs << def;
    }
    QString text = kMagic + QLatin1Char('\n') + defs.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (const QList<QVariant> &row : table.rows) {
        QStringList values;
        for (const QVariant &v : row)
            values << escaped(v);
        text += values.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text.toUtf8();
}

QStringList qvlSymbols(const qdata::ResultSet &table, bool *ok)
{
    auto column = [&table](const QString &name) {
        for (qsizetype i = 0; i < table.columns.size(); ++i)
            if (table.columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    };
    const int namad = column(QStringLiteral("namad"));
    const int field00 = column(QStringLiteral("Field00"));
    if (ok)
        *ok = namad >= 0;
    if (namad < 0)
        return {};

    struct Entry
    {
        QString symbol;
        std::optional<double> position;
    };
    std::vector<Entry> entries;
    for (const QList<QVariant> &row : table.rows) {
        const QVariant v = row.value(namad);
        if (v.isNull() || v.toString().isEmpty())
            continue;
        Entry e{v.toString(), std::nullopt};
        if (field00 >= 0) {
            bool numeric = false;
            const double p = row.value(field00).toString().trimmed().toDouble(&numeric);
            if (numeric)
                e.position = p;
        }
        entries.push_back(e);
    }
    if (field00 >= 0)
        std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
            if (a.position && b.position)
                return *a.position < *b.position;
            return a.position.has_value() && !b.position.has_value();
        });
    QStringList symbols;
    for (const Entry &e : entries)
        symbols << e.symbol;
    return symbols;
}

} // namespace Basket
