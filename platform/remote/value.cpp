/*
 * Names each Value type in lower case for error texts, StringList as "list"; a type outside the
 * enum gives an empty string.
 */
#include "platform/remote/value.h"

namespace qremote {

QString Value::typeName() const
{
    switch (m_type) {
    case Type::Null: return QStringLiteral("null");
    case Type::Boolean: return QStringLiteral("boolean");
    case Type::Number: return QStringLiteral("number");
    case Type::String: return QStringLiteral("string");
    case Type::StringList: return QStringLiteral("list");
    case Type::Dataset: return QStringLiteral("dataset");
    }
    return QString();
}

} // namespace qremote
