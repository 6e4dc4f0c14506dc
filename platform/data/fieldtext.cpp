#include "fieldtext.h"

#include "resultset.h"

#include <charconv>
#include <cmath>
#include <iterator>

namespace qdata {

bool FieldText::readsBackExactly(double d)
{
    // An integer m below 10^15 and a power of ten up to 10^4 are exact, and
    // their quotient is the double nearest m / 10^k: when that is d, the
    // decimal has at most 15 significant digits and rounds to d, so d's
    // shortest digits number 15 or fewer, which is the text a field lays out,
    // and that text reads back as d. Between 10^-4 and 10^15 it is written
    // without an exponent.
    if (d == 0)
        return true;
    const double size = std::fabs(d);
    if (!(size >= 1e-4 && size < 1e15))
        return false;
    static constexpr double kScale[] = {1, 10, 100, 1000, 10000};
    for (const double scale : kScale) {
        const double m = std::nearbyint(d * scale);
        if (std::fabs(m) < 1e15 && m / scale == d)
            return true;
    }
    return false;
}

void FieldText::layOut() const
{
    m_pending = false;
    // A number that reads back exactly is the decimal m / 10^k of the first
    // k that readsBackExactly() finds (so its last digit after the point is
    // not 0), between 10^-4 and 10^15: "%.15g" writes m's digits with the
    // point k places from the right, in fixed notation.
    if (m_number == 0) {
        m_digits[0] = '0';
        m_size = 1;
        return;
    }
    static constexpr double kScale[] = {1, 10, 100, 1000, 10000};
    for (int k = 0; k < int(std::size(kScale)); ++k) {
        const double m = std::nearbyint(m_number * kScale[k]);
        if (!(std::fabs(m) < 1e15 && m / kScale[k] == m_number))
            continue;
        char digits[20];
        const auto end = std::to_chars(digits, digits + sizeof(digits), qint64(std::fabs(m))).ptr;
        const int count = int(end - digits);
        int n = 0;
        if (m < 0)
            m_digits[n++] = '-';
        if (count <= k) {
            // Below 1: "0." and the zeros before the digits.
            m_digits[n++] = '0';
            m_digits[n++] = '.';
            for (int z = count; z < k; ++z)
                m_digits[n++] = '0';
            std::copy(digits, end, m_digits + n);
            n += count;
        } else {
            std::copy(digits, end - k, m_digits + n);
            n += count - k;
            if (k > 0) {
                m_digits[n++] = '.';
                std::copy(end - k, end, m_digits + n);
                n += k;
            }
        }
        m_size = n;
        return;
    }
    const int n = conv::floatTextAscii(m_number, m_digits);
    if (n >= 0) {
        m_size = n;
        return;
    }
    // Not reached for a number that reads back exactly; the general text then.
    const QByteArray text = conv::toText(QVariant(m_number), FieldType::String).toLatin1();
    m_size = qMin(qsizetype(text.size()), qsizetype(conv::kFloatTextMax));
    std::copy(text.constData(), text.constData() + m_size, m_digits);
}

QString FieldText::toString() const
{
    if (m_pending)
        layOut();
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
