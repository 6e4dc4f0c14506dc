/*
 * Converts colours between QColor and the $BBGGRR integers of Windows colour values, and between
 * colours and their stored text form. colorToText looks the colour up among the standard named
 * constants and otherwise falls back to eight hexadecimal digits. textToColor accepts those names,
 * the system colour names, and hexadecimal or decimal numbers. System values are resolved through
 * a table of default desktop colours, stored as 0xRRGGBB rather than $BBGGRR.
 */
#include "platform/ui/charts/colors.h"

#include <array>

namespace qchart {

namespace {

// One standard constant: its name and its $BBGGRR value. All twenty values differ, so a colour
// maps to at most one name.
struct NamedColor
{
    const char *name;
    quint32 value;
};

// The standard colour constants, in $BBGGRR.
constexpr std::array<NamedColor, 20> kNamed = {{
    {"clBlack", 0x000000},  {"clMaroon", 0x000080}, {"clGreen", 0x008000},
    {"clOlive", 0x008080},  {"clNavy", 0x800000},   {"clPurple", 0x800080},
    {"clTeal", 0x808000},   {"clGray", 0x808080},   {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},    {"clLime", 0x00FF00},   {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},   {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},  {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},  {"clMedGray", 0xA4A0A0},
}};

// The system colour constants ($FF000000 + the system colour index) that files
// written on the desktop may hold, read as the desktop's default colours.
struct SystemColor
{
    const char *name;
    // Matched against the low byte of a $FF0000xx value. Index 25 has no entry, so $FF000019 reads
    // as no colour.
    int index;
    quint32 rgb;   // 0xRRGGBB
};

constexpr std::array<SystemColor, 30> kSystem = {{
    {"clScrollBar", 0, 0xC8C8C8},        {"clBackground", 1, 0x000000},
    {"clActiveCaption", 2, 0x99B4D1},    {"clInactiveCaption", 3, 0xBFCDDB},
    {"clMenu", 4, 0xF0F0F0},             {"clWindow", 5, 0xFFFFFF},
    {"clWindowFrame", 6, 0x646464},      {"clMenuText", 7, 0x000000},
    {"clWindowText", 8, 0x000000},       {"clCaptionText", 9, 0x000000},
    {"clActiveBorder", 10, 0xB4B4B4},    {"clInactiveBorder", 11, 0xF4F7FC},
    {"clAppWorkSpace", 12, 0xABABAB},    {"clHighlight", 13, 0x0078D7},
    {"clHighlightText", 14, 0xFFFFFF},   {"clBtnFace", 15, 0xF0F0F0},
    {"clBtnShadow", 16, 0xA0A0A0},       {"clGrayText", 17, 0x6D6D6D},
    {"clBtnText", 18, 0x000000},         {"clInactiveCaptionText", 19, 0x000000},
    {"clBtnHighlight", 20, 0xFFFFFF},    {"cl3DDkShadow", 21, 0x696969},
    {"cl3DLight", 22, 0xE3E3E3},         {"clInfoText", 23, 0x000000},
    {"clInfoBk", 24, 0xFFFFE1},          {"clHotLight", 26, 0x0066CC},
    {"clGradientActiveCaption", 27, 0xB9D1EA}, {"clGradientInactiveCaption", 28, 0xD7E4F2},
    {"clMenuHighlight", 29, 0x0078D7},   {"clMenuBar", 30, 0xF0F0F0},
}};

// Values whose top byte is all ones are system colour references, not RGB.
constexpr quint32 kSystemBit = 0xFF000000u;

std::optional<QColor> systemColor(int index)
{
    // Linear search over indices that are all distinct; an index missing from the table yields
    // nullopt.
    for (const SystemColor &c : kSystem) {
        if (c.index == index)
            return QColor(QRgb(c.rgb));
    }
    return std::nullopt;
}

} // namespace

QColor fromBgr(quint32 bbggrr)
{
    // Red sits in the low byte. For example, clRed's 0x0000FF gives red 255, green 0, blue 0.
    return QColor(int(bbggrr & 0xFF), int((bbggrr >> 8) & 0xFF), int((bbggrr >> 16) & 0xFF));
}

quint32 toBgr(const QColor &color)
{
    // Alpha is dropped, so two colours that differ only in transparency give the same value.
    return quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16);
}

QString colorToText(const QColor &color)
{
    const quint32 value = toBgr(color);
    // Only the standard table is searched. A colour equal to a system default, such as clBtnFace's
    // F0F0F0, is written as "$00F0F0F0".
    for (const NamedColor &named : kNamed) {
        if (named.value == value)
            return QString::fromLatin1(named.name);
    }
    // Example: pink (255,192,203) gives toBgr 0xCBC0FF, which is padded to "$00CBC0FF". toUpper
    // changes only the hex letters.
    return QStringLiteral("$") + QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<QColor> textToColor(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (const NamedColor &named : kNamed) {
        // Names match without regard to case, so "CLRED" reads as red.
        if (t.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0)
            return fromBgr(named.value);
    }
    for (const SystemColor &c : kSystem) {
        if (t.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return QColor(QRgb(c.rgb));
    }
    // clNone and clDefault name no colour of their own: the caller keeps its own.
    bool ok = false;
    // A lone "$" or a negative decimal fails to parse and leaves ok false.
    const qulonglong value = t.startsWith(QLatin1Char('$')) ? t.mid(1).toULongLong(&ok, 16)
                                                            : t.toULongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    // Example: "$FF00000F" has the top byte set and fits in 32 bits, so index 15 gives clBtnFace,
    // 0xF0F0F0. The stored RRGGBB goes straight into QRgb without fromBgr.
    if ((value & kSystemBit) == kSystemBit && value <= 0xFFFFFFFFu)
        return systemColor(int(value & 0xFF));
    // Anything wider than 24 bits that is not a system value, such as $01000000, is rejected.
    if (value > 0xFFFFFFu)
        return std::nullopt;
    return fromBgr(quint32(value));
}

} // namespace qchart
