/*
 * Field is a handle that routes every read and write through its owning DataSet, which decides
 * which record the value belongs to. Reads first ask storedField for a pointer to the stored
 * QVariant and fall back to Value() when it gives none; typed readers return the held value
 * directly when it already has the requested type and otherwise convert through conv. Writers
 * convert with conv::toStored unless the value already has the field's stored form, then hand it
 * to writeField.
 */
#include "field.h"

#include "dataset.h"
#include "valueconv.h"

namespace qdata {

Field::Field(DataSet *dataSet, const FieldDef &def) : m_dataSet(dataSet), m_def(def) {}

QString Field::DisplayLabel() const
{
    // An empty label falls back to the field name.
    return m_def.displayLabel.isEmpty() ? m_def.name : m_def.displayLabel;
}

QVariant Field::Value() const
{
    return m_dataSet->readField(*this);
}

FieldText Field::Text() const
{
    return m_dataSet->fieldText(*this);
}

// The reads below take the stored value in place (a lookup field's is worked
// out), so that reading a field copies no QVariant.

bool Field::IsNull() const
{
    if (const QVariant *v = m_dataSet->storedField(*this))
        return v->isNull();
    // Without a stored value in place, as for a lookup field, the worked-out value is read
    // instead.
    return Value().isNull();
}

QString Field::AsString() const
{
    if (const QVariant *v = m_dataSet->storedField(*this)) {
        // A held QString is returned as is, skipping conversion.
        if (const QString *s = conv::heldAs<QString>(*v))
            return *s;
        return conv::toText(*v, m_def.type);
    }
    return conv::toText(Value(), m_def.type);
}

int Field::AsInteger() const
{
    if (const QVariant *v = m_dataSet->storedField(*this))
        return conv::toInt(*v);
    return conv::toInt(Value());
}

qint64 Field::AsLargeInt() const
{
    if (const QVariant *v = m_dataSet->storedField(*this)) {
        if (const qint64 *x = conv::heldAs<qint64>(*v))
            return *x;
        return conv::toLargeInt(*v);
    }
    return conv::toLargeInt(Value());
}

double Field::AsFloat() const
{
    if (const QVariant *v = m_dataSet->storedField(*this)) {
        if (const double *x = conv::heldAs<double>(*v))
            return *x;
        return conv::toFloat(*v);
    }
    return conv::toFloat(Value());
}

bool Field::AsBoolean() const
{
    if (const QVariant *v = m_dataSet->storedField(*this))
        return conv::toBool(*v);
    return conv::toBool(Value());
}

QDateTime Field::AsDateTime() const
{
    const QVariant v = Value();
    if (v.isNull())
        return QDateTime();
    // DateTime fields hold a day count as a double, turned back into a date-time here.
    if (m_def.type == FieldType::DateTime)
        return conv::daysToDateTime(v.toDouble());
    return conv::toDateTime(v);
}

void Field::SetValue(const QVariant &value)
{
    m_dataSet->writeField(*this, conv::toStored(value, m_def.type));
}

// A text written to a text field, or a number to a float field, is already in
// its stored form: it goes in without the conversion.
void Field::SetAsString(const QString &value)
{
    if (m_def.type == FieldType::String) {
        m_dataSet->writeField(*this, QVariant(value));
        return;
    }
    SetValue(QVariant(value));
}

void Field::SetAsInteger(int value)
{
    // An integer is already the stored form of an integer field.
    if (m_def.type == FieldType::Integer || m_def.type == FieldType::LargeInt) {
        // Widened to qint64, the form integer fields hold.
        m_dataSet->writeField(*this, QVariant(qint64(value)));
        return;
    }
    SetValue(QVariant(qint64(value)));
}

void Field::SetAsLargeInt(qint64 value)
{
    SetValue(QVariant(value));
}

void Field::SetAsFloat(double value)
{
    // Float and DateTime fields both hold doubles, so a double goes in unchanged.
    if (m_def.type == FieldType::Float || m_def.type == FieldType::DateTime) {
        m_dataSet->writeField(*this, QVariant(value));
        return;
    }
    SetValue(QVariant(value));
}

void Field::SetAsBoolean(bool value)
{
    SetValue(QVariant(value));
}

void Field::SetAsDateTime(const QDateTime &value)
{
    // An invalid date-time clears the field instead of being converted.
    if (!value.isValid()) {
        Clear();
        return;
    }
    // For DateTime and Float fields the date-time becomes its day count first.
    SetValue(m_def.type == FieldType::DateTime || m_def.type == FieldType::Float
                 ? QVariant(conv::dateTimeToDays(value))
                 : QVariant(value));
}

void Field::Clear()
{
    // A null QVariant marks the field as null.
    m_dataSet->writeField(*this, QVariant());
}

} // namespace qdata
