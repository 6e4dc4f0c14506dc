#include "platform/ui/charts/colors.h"

#include <array>

namespace qchart {

namespace {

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

} // namespace

QColor fromBgr(quint32 bbggrr)
{
    return QColor(int(bbggrr & 0xFF), int((bbggrr >> 8) & 0xFF), int((bbggrr >> 16) & 0xFF));
}

quint32 toBgr(const QColor &color)
{
    return quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16);
}

QString colorToText(const QColor &color)
{
    const quint32 value = toBgr(color);
    for (const NamedColor &named : kNamed) {
        if (named.value == value)
            return QString::fromLatin1(named.name);
    }
    return QStringLiteral("$") + QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<QColor> textToColor(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (const NamedColor &named : kNamed) {
        if (t.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0)
            return fromBgr(named.value);
    }
    bool ok = false;
    const qulonglong value = t.startsWith(QLatin1Char('$')) ? t.mid(1).toULongLong(&ok, 16)
                                                            : t.toULongLong(&ok, 10);
    if (!ok || value > 0xFFFFFFu)
        return std::nullopt;
    return fromBgr(quint32(value));
}

} // namespace qchart
