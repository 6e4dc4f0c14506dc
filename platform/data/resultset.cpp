#include "resultset.h"

namespace qdata {

QString fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::String: return QStringLiteral("string");
    case FieldType::Integer: return QStringLiteral("integer");
    case FieldType::LargeInt: return QStringLiteral("largeint");
    case FieldType::Float: return QStringLiteral("float");
    case FieldType::Boolean: return QStringLiteral("boolean");
    case FieldType::DateTime: return QStringLiteral("datetime");
    }
    return QStringLiteral("string");
}

bool fieldTypeFromName(const QString &name, FieldType *type)
{
    static const std::pair<const char *, FieldType> names[] = {
        {"string", FieldType::String}, {"integer", FieldType::Integer}, {"largeint", FieldType::LargeInt},
        {"float", FieldType::Float}, {"boolean", FieldType::Boolean}, {"datetime", FieldType::DateTime}};
    for (const auto &[n, t] : names) {
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) {
            *type = t;
            return true;
        }
    }
    return false;
}

} // namespace qdata
