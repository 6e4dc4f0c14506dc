#pragma once

#include "platform/data/resultset.h"

#include <QString>
#include <QStringList>

// One parameter or result of a server method: null, Boolean, number, text, a list
// of texts (the attachments of send_email) or a dataset.
namespace qremote {

class Value
{
public:
    enum class Type { Null, Boolean, Number, String, StringList, Dataset };

    Value() = default;
    Value(bool b) : m_type(Type::Boolean), m_bool(b) {}
    Value(double d) : m_type(Type::Number), m_number(d) {}
    Value(const QString &s) : m_type(Type::String), m_string(s) {}
    Value(const char *) = delete; // say QStringLiteral: a char pointer would become a bool
    Value(const QStringList &list) : m_type(Type::StringList), m_list(list) {}
    Value(qdata::ResultSet dataset) : m_type(Type::Dataset), m_dataset(std::move(dataset)) {}

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }
    bool toBool() const { return m_bool; }
    double toNumber() const { return m_number; }
    const QString &toString() const { return m_string; }
    const QStringList &toStringList() const { return m_list; }
    const qdata::ResultSet &dataset() const { return m_dataset; }
    qdata::ResultSet takeDataset() { return std::move(m_dataset); }

    // "null", "boolean", "number", "string", "list", "dataset": for error texts.
    QString typeName() const;

private:
    Type m_type = Type::Null;
    bool m_bool = false;
    double m_number = 0;
    QString m_string;
    QStringList m_list;
    qdata::ResultSet m_dataset;
};

} // namespace qremote
