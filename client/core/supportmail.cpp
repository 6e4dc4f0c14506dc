/*
 * Builds the support request's e-mail body: pageTemplate reads the HTML template from the
 * program's compiled-in resources, registering them first, and fill returns a copy of a page with
 * each recognised mark replaced by its value. fill walks the marks in one pass, copies the text
 * between them unchanged and HTML-escapes each value, turning its line breaks into <br>.
 */
#include "client/core/supportmail.h"

#include <QFile>
#include <QRegularExpression>

// The program's resources live in a static library: they are registered
// before the first read.
static void registerResources()
{
    // A static local's initializer runs only once per process, and thread-safely, so
    // Q_INIT_RESOURCE is not repeated however often the template is read.
    static const bool once = [] {
        Q_INIT_RESOURCE(client);
        return true;
    }();
    Q_UNUSED(once);
}

namespace SupportMail {

namespace {

QString escaped(const QString &value)
{
    QString html = value.toHtmlEscaped();
    // CRLF is replaced before lone LF and CR, so a Windows line break becomes one <br> and not
    // two: "a\r\nb" gives "a<br>b".
    html.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    html.replace(QLatin1Char('\r'), QLatin1String("<br>"));
    return html;
}

} // namespace

QString pageTemplate()
{
    registerResources();
    QFile file(QStringLiteral(":/quarvel/supportmail.html"));
    // A resource that cannot be opened yields an empty template, and fill then returns an empty
    // body.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QString fill(const QString &page, const Values &values)
{
    // No word boundary follows the name, so "$dates" matches "$date" and leaves the "s" after the
    // value.
    static const QRegularExpression mark(QStringLiteral("\\$(order_id|message|email|date|name|code|site|tel)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const std::pair<const char *, const QString *> byName[] = {
        {"date", &values.date},   {"name", &values.name},       {"tel", &values.tel},
        {"email", &values.email}, {"code", &values.code},       {"message", &values.message},
        {"order_id", &values.orderId}, {"site", &values.site},
    };
    QString out;
    out.reserve(page.size() + 1024);
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = mark.globalMatch(page); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Copies the template text between the end of the previous mark and the start of this one.
        out += QStringView(page).mid(from, m.capturedStart() - from);
        // Lower-cased because the match ignores case while the table's keys are lower case; each
        // name the pattern can capture has a key.
        const QString name = m.captured(1).toLower();
        for (const auto &[key, value] : byName) {
            if (name == QLatin1String(key)) {
                out += escaped(*value);
                break;
            }
        }
        from = m.capturedEnd();
    }
    // The tail after the last mark; a page with no marks is copied whole.
    out += QStringView(page).mid(from);
    return out;
}

} // namespace SupportMail
