#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringView>

#include <optional>

namespace qjson {

enum class Kind { Null, Bool, Number, String, Array, Object };

// One JSON value as it was sent. A number keeps its literal text ("1050",
// "-0", "85.50", "1e3"), so that a value shown to the user reads exactly as
// the sender wrote it; an object keeps its members in their order, duplicates
// included.
class Value
{
public:
    Value() = default;

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::Null; }
    bool isArray() const { return m_kind == Kind::Array; }
    bool isObject() const { return m_kind == Kind::Object; }

    // A scalar as text: a string's content, a number's literal, "true" or
    // "false"; empty for null, arrays and objects.
    QString text() const { return m_text; }

    // An integer number that fits in 64 bits; empty otherwise (fractions,
    // exponents and every other kind included).
    std::optional<qint64> toInteger() const;

    // Elements of an array (empty for other kinds).
    const QList<Value> &items() const { return m_items; }
    // Members of an object (empty for other kinds).
    const QList<QPair<QString, Value>> &members() const { return m_members; }

    // The first member named exactly `name`; nullptr when there is none or
    // this is not an object.
    const Value *member(QStringView name) const;
    // The value at a dotted path of member names below this one
    // ("data.price.final"); nullptr when a step is missing.
    const Value *find(QStringView path) const;
    // text() of the value at the path; empty when it is missing.
    QString textAt(QStringView path) const;

    static Value null() { return Value(); }
    static Value boolean(bool b);
    static Value number(const QString &literal);
    static Value string(const QString &text);
    static Value array(QList<Value> items);
    static Value object(QList<QPair<QString, Value>> members);

private:
    Kind m_kind = Kind::Null;
    QString m_text;
    QList<Value> m_items;
    QList<QPair<QString, Value>> m_members;
};

// Parses one JSON text (RFC 8259: UTF-8, one value, white space around it).
// On failure returns false, leaves `out` null and tells where in `error`.
bool parse(const QByteArray &json, Value *out, QString *error = nullptr);

} // namespace qjson
