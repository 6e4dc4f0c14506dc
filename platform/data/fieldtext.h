#pragma once

#include "platform/data/valueconv.h"

#include <QString>
#include <QUtf8StringView>

namespace qdata {

// A field's text as the field reads it (Field::AsString, null apart), taken
// without making a QString where the value still lies in the fetched cells:
// the UTF-8 bytes of a text there (never with a leading byte-order mark, which
// the text drops), or the digits of a number there laid out as
// the field's text would be. Otherwise it holds the text itself. The bytes stay
// valid while the dataset keeps the same result open and this object lives.
class FieldText
{
public:
    FieldText() = default;
    static FieldText fromUtf8(const char *utf8, qsizetype size)
    {
        FieldText t;
        t.m_form = Form::Utf8;
        t.m_data = utf8;
        t.m_size = size;
        return t;
    }
    static FieldText fromString(QString text)
    {
        FieldText t;
        t.m_form = Form::String;
        t.m_string = std::move(text);
        return t;
    }
    // The digits are copied in (at most conv::kFloatTextMax characters).
    static FieldText fromAscii(const char *ascii, int size)
    {
        FieldText t;
        t.m_form = Form::Digits;
        t.m_size = qMin(size, conv::kFloatTextMax);
        std::copy(ascii, ascii + t.m_size, t.m_digits);
        return t;
    }

    // The text of a number that reads back as that very number (see
    // readsBackExactly): its digits are laid out only when the text is read,
    // and number() gives it without reading them.
    static FieldText fromNumber(double d)
    {
        FieldText t;
        t.m_form = Form::Digits;
        t.m_number = d == 0 ? 0.0 : d; // "0" reads back as +0
        t.m_hasNumber = true;
        t.m_pending = true;
        return t;
    }
    // True when d's text as a field lays it out (15 significant digits) is in
    // fixed notation and reads back as d exactly: d is a decimal of at most 15
    // significant digits, with at most four after the point, or zero.
    static bool readsBackExactly(double d);

    bool isNull() const { return m_form == Form::Null; }
    // The number this text was made from, when it reads back as exactly that
    // number (fromNumber); otherwise none, and the text is to be read.
    bool hasNumber() const { return m_hasNumber; }
    double number() const { return m_number; }
    // True when the text is in bytes (utf8()); false for a null or a text
    // held as a QString (string()).
    bool isUtf8() const { return m_form == Form::Utf8 || m_form == Form::Digits; }
    // True when utf8() lies in the dataset's cells rather than in this object
    // (a number's digits): it then stays valid while the dataset keeps the result.
    bool isCellText() const { return m_form == Form::Utf8; }
    QUtf8StringView utf8() const
    {
        if (m_pending)
            layOut();
        return m_form == Form::Digits ? QUtf8StringView(m_digits, m_size)
               : m_form == Form::Utf8 ? QUtf8StringView(m_data, m_size)
                                      : QUtf8StringView();
    }
    const QString &string() const { return m_string; }
    bool isEmpty() const { return isUtf8() ? !m_pending && m_size == 0 : m_string.isEmpty(); }
    // The text as a QString (empty for a null).
    QString toString() const;

private:
    void layOut() const;

    enum class Form : quint8 { Null, Utf8, Digits, String };
    Form m_form = Form::Null;
    bool m_hasNumber = false;
    mutable bool m_pending = false; // the digits of m_number are still to be laid out
    const char *m_data = nullptr;
    mutable qsizetype m_size = 0;
    double m_number = 0;
    QString m_string;
    mutable char m_digits[conv::kFloatTextMax];
};

} // namespace qdata
