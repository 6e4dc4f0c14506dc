#include "client/screening/tessavarmarks.h"

#include <QMetaType>

#include <cstring>

#include <charconv>
#include <cmath>

namespace tessavar {

namespace {

// The rules below read a row's values through one of two forms: a QVariant
// (the general readers) or a dataset field's text (the screening dataset's
// cells, read without a QString). Both give the same marks for the same text.

// The text of a value the way the flag tests read it: null reads as "".
QString textOf(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

QString textOf(const qdata::FieldText &value)
{
    return value.toString();
}

// The text a flag test compares: a QString for a QVariant, the field text as it is.
QString flagText(const QVariant &value)
{
    return textOf(value);
}

const qdata::FieldText &flagText(const qdata::FieldText &value)
{
    return value;
}

bool textIs(const QString &text, QLatin1StringView ascii)
{
    return text == ascii;
}

bool textIs(const QVariant &value, QLatin1StringView ascii)
{
    return textOf(value) == ascii;
}

bool textIs(const qdata::FieldText &value, QLatin1StringView ascii)
{
    if (!value.isUtf8())
        return value.string() == ascii;
    const QUtf8StringView bytes = value.utf8();
    return bytes.size() == ascii.size() && std::memcmp(bytes.data(), ascii.data(), size_t(ascii.size())) == 0;
}

// A text that rows are compared with, kept with its UTF-8 bytes so that a
// field text in bytes is compared without a QString.
struct Utf8Text
{
    explicit Utf8Text(const QString &s)
        : text(s), utf8(s.toUtf8()), exact(QString::fromUtf8(utf8) == s),
          plain(exact && !s.contains(QChar::ReplacementCharacter))
    {
    }
    QString text;
    QByteArray utf8;
    bool exact; // the bytes give the text back (no unpaired surrogate)
    // Also no replacement character, which invalid bytes read as: only these
    // very bytes read as this text (but for a byte-order mark before them).
    bool plain;
};

bool startsWithByteOrderMark(QByteArrayView bytes)
{
    return bytes.size() >= 3 && bytes[0] == '\xEF' && bytes[1] == '\xBB' && bytes[2] == '\xBF';
}

bool textIs(const QString &text, const Utf8Text &other)
{
    return text == other.text;
}

bool textIs(const QVariant &value, const Utf8Text &other)
{
    return textOf(value) == other.text;
}

bool textIs(const qdata::FieldText &value, const Utf8Text &other)
{
    if (!value.isUtf8())
        return value.string() == other.text;
    const QUtf8StringView bytes = value.utf8();
    const QByteArrayView raw(bytes.data(), bytes.size());
    // Bytes without a byte-order mark read as a plain text only when they are
    // its bytes; valid UTF-8 gives the same text as its bytes compare;
    // anything else is compared as the text it makes.
    if (!startsWithByteOrderMark(raw) && (other.plain || (other.exact && bytes.isValidUtf8())))
        return raw == QByteArrayView(other.utf8);
    return QString::fromUtf8(raw) == other.text;
}

// Neither null nor the empty text.
bool hasText(const QVariant &value)
{
    return !textOf(value).isEmpty();
}

bool hasText(const qdata::FieldText &value)
{
    return !value.isEmpty();
}

template <typename Reader>
bool isOne(const Reader &row, Column column)
{
    return textIs(row(column), QLatin1StringView("1"));
}

std::optional<double> numberIn(const QVariant &value)
{
    return numberOf(value);
}

std::optional<double> numberIn(const qdata::FieldText &value);

// Quarter n passes when its percentage is present and at least the threshold
// and its growth value is at least 0. A value that cannot be compared as a
// number (the percentage present but not a number, or the growth value missing
// or not a number) makes the whole quarter test fail to run.
struct QuarterTest
{
    bool comparable = true;
    bool passes = false;
};

// The columns of quarter n's values (n from 1 to 4).
Column percentColumn(int n)
{
    return Column(int(Column::CanslimPercent1) + n - 1);
}

Column growthColumn(int n)
{
    return Column(int(Column::Canslim1) + n - 1);
}

template <typename Reader>
QuarterTest testQuarter(const Reader &row, int n, int threshold)
{
    QuarterTest t;
    const auto percent = row(percentColumn(n));
    if (!hasText(percent))
        return t; // an absent percentage fails the quarter without comparing anything
    const std::optional<double> p = numberIn(percent);
    if (!p) {
        t.comparable = false;
        return t;
    }
    if (*p < threshold)
        return t;
    const std::optional<double> growth = numberIn(row(growthColumn(n)));
    if (!growth) {
        t.comparable = false;
        return t;
    }
    t.passes = *growth >= 0;
    return t;
}


// The usual form of the values, "-12.5", read without the general parser,
// which gives the same double for it (both round correctly); any other form
// (a sign "+", an exponent, no digit before or after the point) is left to it.
template <typename Char>
std::optional<double> plainDecimal(const Char *text, qsizetype n)
{
    char buf[40];
    if (n > qsizetype(sizeof(buf)))
        return std::nullopt;
    qsizetype i = 0;
    bool point = false;
    bool digitBefore = false;
    bool digitAfter = false;
    for (; i < n; ++i) {
        const char16_t c = char16_t(text[i]);
        if (c >= u'0' && c <= u'9') {
            (point ? digitAfter : digitBefore) = true;
        } else if (c == u'-' && i == 0) {
        } else if (c == u'.' && !point && digitBefore) {
            point = true;
        } else {
            return std::nullopt;
        }
        buf[i] = char(c);
    }
    if (!digitBefore || (point && !digitAfter))
        return std::nullopt;
    double d = 0;
    const auto r = std::from_chars(buf, buf + n, d);
    if (r.ec != std::errc() || r.ptr != buf + n || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// A number in a text, as numberOf reads a QString.
std::optional<double> numberOfText(QStringView whole)
{
    const QStringView text = whole.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (const std::optional<double> d = plainDecimal(text.utf16(), text.size()))
        return d;
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

bool isAsciiBlank(char c)
{
    // The ASCII characters that QChar::isSpace counts.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::optional<double> numberIn(const qdata::FieldText &value)
{
    if (value.isNull())
        return std::nullopt;
    // A number whose text reads back as itself is that number.
    if (value.hasNumber())
        return value.number();
    if (!value.isUtf8())
        return numberOfText(value.string());
    const QUtf8StringView bytes = value.utf8();
    const char *begin = bytes.data();
    const char *end = begin + bytes.size();
    for (const char *p = begin; p < end; ++p) {
        if (static_cast<unsigned char>(*p) >= 0x80)
            return numberOfText(QString::fromUtf8(begin, end - begin));
    }
    // ASCII: trimmed and read in place; what the usual form does not cover
    // goes to the general parser as a QString would.
    while (begin < end && isAsciiBlank(*begin))
        ++begin;
    while (end > begin && isAsciiBlank(end[-1]))
        --end;
    if (begin == end)
        return std::nullopt;
    if (const std::optional<double> d = plainDecimal(begin, end - begin))
        return d;
    return numberOfText(QString::fromLatin1(begin, end - begin));
}

template <typename Value>
std::optional<int> integerIn(const Value &value)
{
    const std::optional<double> d = numberIn(value);
    if (!d || std::trunc(*d) != *d || *d < -2147483648.0 || *d > 2147483647.0)
        return std::nullopt;
    return int(*d);
}

template <typename Value>
QString pnavLike(const Value &value)
{
    return hasText(value) ? textOf(value) : notApplicable();
}

template <typename Value>
int integerShadow(const Value &value)
{
    return hasText(value) ? integerIn(value).value_or(0) : 0;
}

// The numeric shadow of a "%" column's text, read from the value that shows
// it: the number, or 0 for "-", "_" and anything that is not a number.
template <typename Value>
double shadowIn(const Value &value)
{
    if (textIs(value, QLatin1StringView("-")) || textIs(value, QLatin1StringView("_")))
        return 0;
    return numberIn(value).value_or(0);
}

const Utf8Text &bourse()
{
    static const Utf8Text s(QStringLiteral("بورس"));
    return s;
}

const Utf8Text &farabourse()
{
    static const Utf8Text s(QStringLiteral("فرابورس"));
    return s;
}

// "پايه" with the Arabic yeh, as the server stores it.
const Utf8Text &paye()
{
    static const Utf8Text s(QStringLiteral("پا\u064Aه"));
    return s;
}

} // namespace

QStringView columnName(Column column)
{
    static constexpr const char16_t *names[] = {
        u"tadil_tick",   u"type_khadamati", u"type_tolidi", u"ttm_tick",     u"ttm_plus",
        u"canslim_percent1", u"canslim_percent2", u"canslim_percent3", u"canslim_percent4",
        u"canslim1",     u"canslim2",       u"canslim3",    u"canslim4",     u"canslim_plus",
        u"tadil_diff",   u"tadil_plus",     u"",            u"rection",      u"rection_diff",
        u"nav",          u"pnav",           u"market",      u"industry",     u"companyType"};
    static_assert(std::size(names) == size_t(Column::Count));
    const auto i = size_t(column);
    return i < std::size(names) ? QStringView(names[i]) : QStringView();
}

QString passMark()
{
    return QStringLiteral("\u00A0");
}

QString notApplicable()
{
    return QStringLiteral("ندارد");
}

std::optional<double> numberOf(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    default:
        break;
    }
    QString converted;
    const QString *whole = static_cast<const QString *>(value.constData());
    if (value.typeId() != QMetaType::QString) {
        converted = value.toString();
        whole = &converted;
    }
    return numberOfText(*whole);
}

std::optional<int> integerOf(const QVariant &value)
{
    const std::optional<double> d = numberOf(value);
    if (!d || std::trunc(*d) != *d || *d < -2147483648.0 || *d > 2147483647.0)
        return std::nullopt;
    return int(*d);
}

Marks computeMarks(const RowReader &row, const MarkSettings &s)
{
    const QString chosen = s.chosenTadilPlusName();
    return computeMarks(ColumnReader([&](Column c) {
                            return row(c == Column::TadilPlusChosen ? QStringView(chosen) : columnName(c));
                        }),
                        s);
}

namespace {

template <typename Reader>
Marks marksOf(const Reader &row, const MarkSettings &s)
{
    Marks m;
    const QString mark = passMark();
    const auto tadilTick = flagText(row(Column::TadilTick));
    const bool khadamati = isOne(row, Column::TypeKhadamati);
    const bool tolidi = isOne(row, Column::TypeTolidi);

    // 1, 2. TTM.
    const bool ttmTick = isOne(row, Column::TtmTick);
    m.ttm_tick_calc = ttmTick ? mark : QString();
    m.ttm_plus_calc = (ttmTick && isOne(row, Column::TtmPlus)) ? mark : QString();

    // 3. CANSLIM: every quarter is tested; one that cannot be compared leaves
    // both marks without a value.
    bool comparable = true;
    bool passes[4] = {};
    for (int q = 0; q < 4; ++q) {
        const QuarterTest t = testQuarter(row, q + 1, s.canslimThreshold);
        if (!t.comparable) {
            comparable = false;
            break;
        }
        passes[q] = t.passes;
    }
    const int span = s.canslimQuarters;
    if (comparable && span >= 1 && span <= 4) {
        bool all = true;
        for (int q = 0; q < span; ++q)
            all = all && passes[q];
        if (all)
            m.canslim_tick_calc = mark;
        if (m.canslim_tick_calc && isOne(row, Column::CanslimPlus))
            m.canslim_plus_calc = mark;
    }

    // 4. Total sales. A difference that is missing or not a number is not judged.
    const auto tadilDiff = row(Column::TadilDiff);
    if (hasText(tadilDiff) && !textIs(tadilDiff, QLatin1StringView("_"))) {
        if (const std::optional<double> d = numberIn(tadilDiff)) {
            if (*d >= s.tadilThreshold)
                m.tadil_tick_calc = mark;
            else if (textIs(tadilTick, QLatin1StringView("0")))
                m.tadil_tick_calc = QString();
            else if (textIs(tadilTick, QLatin1StringView("-1")) || textIs(tadilTick, QLatin1StringView("-2"))
                     || textIs(tadilTick, QLatin1StringView("-3")) || textIs(tadilTick, QLatin1StringView("-4"))
                     || textIs(tadilTick, QLatin1StringView("-5")))
                m.tadil_tick_calc = notApplicable();
        }
    }
    if (textIs(tadilTick, QLatin1StringView("-1")))
        m.tadil_tick_calc = notApplicable();

    // 5. Company type.
    if (khadamati)
        m.type_calc = QStringLiteral("خدماتی");
    else if (tolidi)
        m.type_calc = QStringLiteral("تولیدی");
    else
        m.type_calc = QStringLiteral("غیر تولبدی و خدماتی");

    // 6. Sales price. While the watch list shows, the one-period flag decides
    // for every company.
    const bool tadilPlus = isOne(row, Column::TadilPlus);
    m.tadil_plus_calc = QString();
    if (s.watchListShowing) {
        if (tadilPlus && (khadamati || tolidi))
            m.tadil_plus_calc = mark;
    } else {
        if (khadamati && tadilPlus)
            m.tadil_plus_calc = mark;
        if (tolidi) {
            if (s.onePrd) {
                if (tadilPlus)
                    m.tadil_plus_calc = mark;
            } else if (isOne(row, Column::TadilPlusChosen)) {
                m.tadil_plus_calc = mark;
            }
        }
    }
    if (textIs(tadilTick, QLatin1StringView("-1")) || textIs(tadilTick, QLatin1StringView("-5")))
        m.tadil_plus_calc = notApplicable();

    // 7. Sales volume.
    m.rection_calc = isOne(row, Column::Rection) ? mark : QString();
    if (textIs(tadilTick, QLatin1StringView("-1")) || textIs(tadilTick, QLatin1StringView("-5")))
        m.rection_calc = notApplicable();

    // 8, 9. Sales volume percentage and its sort key.
    const auto rectionDiff = row(Column::RectionDiff);
    const bool rectionShown = hasText(rectionDiff) && tolidi;
    m.rection_diff_calc = rectionShown ? textOf(rectionDiff) : QStringLiteral("-");
    m.rection_diff_calc2 = rectionShown ? shadowIn(rectionDiff) : 0;

    // 10. Sales volume does not apply to service companies.
    if (khadamati)
        m.rection_calc = notApplicable();

    // 11, 12. Total sales percentage and its sort key.
    m.tadil_diff_calc = hasText(tadilDiff) ? textOf(tadilDiff) : QStringLiteral("-");
    m.tadil_diff_calc2 = hasText(tadilDiff) ? shadowIn(tadilDiff) : 0;

    // 13, 14. Intrinsic value and price against it, with integer sort keys.
    const auto nav = row(Column::Nav);
    const auto pnav = row(Column::Pnav);
    m.nav_calc = pnavLike(nav);
    m.pnav_calc = pnavLike(pnav);
    m.nav_calc2 = integerShadow(nav);
    m.pnav_calc2 = integerShadow(pnav);
    return m;
}

template <typename Reader>
bool acceptsOf(const Reader &row, const FilterSettings &s)
{
    const auto market = flagText(row(Column::Market));
    bool accept = false;
    if (s.bourse && textIs(market, bourse()))
        accept = true;
    if (s.farabourse && textIs(market, farabourse()))
        accept = true;
    if (s.paye && textIs(market, paye()))
        accept = true;
    if (!accept)
        return false;

    // A record without an industry is never removed by the industry choice.
    if (s.industry) {
        // The chosen industry's bytes, made once for the rows of one choice.
        thread_local std::optional<Utf8Text> chosen;
        if (!chosen || chosen->text != *s.industry)
            chosen.emplace(*s.industry);
        const auto industry = row(Column::Industry);
        if (!industry.isNull() && !textIs(industry, *chosen))
            return false;
    }

    const auto tadilTick = flagText(row(Column::TadilTick));
    const auto is = [&tadilTick](const char *text) { return textIs(tadilTick, QLatin1StringView(text)); };
    if (!s.keepUnjudgeable && (is("-1") || is("-5")))
        return false;
    if (s.keepUnjudgeable && s.leaveOutType5 && textIs(row(Column::CompanyType), QLatin1StringView("5")))
        return false;
    if (s.requireTadil && (is("") || is("-5") || is("0")))
        return false;
    return true;
}

template <typename Reader>
bool acceptsForComparisonOf(const Reader &row, bool requireTadil)
{
    if (!requireTadil)
        return true;
    const auto tadilTick = flagText(row(Column::TadilTick));
    const auto is = [&tadilTick](const char *text) { return textIs(tadilTick, QLatin1StringView(text)); };
    return !(is("") || is("-5") || is("0"));
}

} // namespace

Marks computeMarks(const ColumnReader &row, const MarkSettings &s)
{
    return marksOf(row, s);
}

Marks computeMarks(const TextReader &row, const MarkSettings &s)
{
    return marksOf(row, s);
}

namespace {

ColumnReader byName(const RowReader &row)
{
    // The filter reads no chosen column: it reads null.
    return [&row](Column c) { return c == Column::TadilPlusChosen ? QVariant() : row(columnName(c)); };
}

} // namespace

bool acceptsRow(const RowReader &row, const FilterSettings &s)
{
    return acceptsRow(byName(row), s);
}

bool acceptsRowForComparison(const RowReader &row, bool requireTadil)
{
    return acceptsRowForComparison(byName(row), requireTadil);
}

bool acceptsRow(const ColumnReader &row, const FilterSettings &s)
{
    return acceptsOf(row, s);
}

bool acceptsRow(const TextReader &row, const FilterSettings &s)
{
    return acceptsOf(row, s);
}

bool acceptsRowForComparison(const ColumnReader &row, bool requireTadil)
{
    return acceptsForComparisonOf(row, requireTadil);
}

bool acceptsRowForComparison(const TextReader &row, bool requireTadil)
{
    return acceptsForComparisonOf(row, requireTadil);
}

} // namespace tessavar
