#include "fieldtext.h"

#include "resultset.h"

namespace qdata {

QString FieldText::toString() const
{
    switch (m_form) {
    case Form::Null: return QString();
    case Form::String: return m_string;
    case Form::Digits: return QString::fromLatin1(m_digits, m_size);
    case Form::Utf8:
        // One ASCII character (the flags and codes): the shared text the cells give.
        if (m_size == 1 && static_cast<unsigned char>(*m_data) < 0x80)
            return Rows::Store::asciiText(*m_data);
        return QString::fromUtf8(m_data, m_size);
    }
    return QString();
}

} // namespace qdata
