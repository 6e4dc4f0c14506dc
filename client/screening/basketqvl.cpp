/*
 * Reads the watch list that earlier releases saved as an XML table. parseQvl checks that the first
 * bytes look like XML and picks the code page. It then walks the document with a stack of open
 * elements, collecting each element's attributes and text-only children as name/value fields, and
 * keeps as a row every element whose fields include namad. tableOf turns those rows into a text
 * table, and qvlSymbols reads that table back as an ordered symbol list. readQvl only puts the
 * file read in front of parseQvl.
 */
#include "client/screening/basketqvl.h"

#include "platform/ui/codepage1256.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <optional>
#include <vector>

namespace Basket {

namespace {

const QString kNamad = QStringLiteral("namad");

QvlResult failure(const QString &what)
{
    QvlResult r;
    r.ok = false;
    r.message = what;
    return r;
}

// The first character after a byte-order mark and white space.
bool startsLikeXml(const QByteArray &bytes)
{
    // Example: the bytes EF BB BF, two blanks, then "<ROW/>" give i = 3, the blanks are skipped,
    // and the '<' makes the test true. Anything else first, such as the compact form, fails.
    qsizetype i = 0;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        i = 3;
    else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return true; // UTF-16 with its mark: the reader decides
    while (i < bytes.size() && (bytes.at(i) == ' ' || bytes.at(i) == '\t' || bytes.at(i) == '\r' || bytes.at(i) == '\n'))
        ++i;
    return i < bytes.size() && bytes.at(i) == '<';
}

// Whether the XML declaration names the Arabic-script ANSI code page.
bool declaresCodePage1256(const QByteArray &bytes)
{
    const qsizetype end = bytes.indexOf("?>");
    // Only a document that opens with an XML declaration can name its code page here; the
    // declaration is taken to end at the first "?>".
    if (!bytes.trimmed().startsWith("<?xml") || end < 0)
        return false;
    static const QRegularExpression encoding(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']*)[\"']"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Latin-1 maps each byte to one character, so the declaration's ASCII reads the same whatever
    // the body's encoding.
    const QString declaration = QString::fromLatin1(bytes.left(end));
    const QString name = encoding.match(declaration).captured(1).toLower();
    // The captured name is lower-cased, so "Windows-1256" matches as well. Any other name, or
    // none, leaves the bytes to the reader.
    return name == QLatin1String("windows-1256") || name == QLatin1String("cp1256");
}

using Fields = QList<QPair<QString, QString>>;

bool carriesSymbol(const Fields &fields)
{
    return std::any_of(fields.begin(), fields.end(), [](const auto &f) {
        return f.first.compare(kNamad, Qt::CaseInsensitive) == 0;
    });
}

// The rows as a table: one column per field name (the first spelling met),
// values as text, a field a row does not carry is null.
qdata::ResultSet tableOf(const QList<Fields> &rows)
{
    qdata::ResultSet table;
    // Finds a name regardless of case, or adds a String column and pads every earlier row with
    // null, so rows read before a field first appeared stay as wide as the table.
    auto column = [&table](const QString &name) {
        for (qsizetype i = 0; i < table.columns.size(); ++i)
            if (table.columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        table.columns.append({name, qdata::FieldType::String, 0});
        for (QList<QVariant> &row : table.rows)
            row.append(QVariant());
        return table.columns.size() - 1;
    };
    for (const Fields &fields : rows) {
        QList<QVariant> row(table.columns.size());
        for (const auto &[name, value] : fields) {
            const qsizetype c = column(name);
            // A column added while this row is being filled makes the table wider than the row, so
            // the row is widened before it is indexed.
            if (row.size() < table.columns.size())
                row.resize(table.columns.size());
            // When a row carries the same field twice, the first value stays.
            if (row.at(c).isNull())
                row[c] = value;
        }
        table.rows.append(row);
    }
    return table;
}

} // namespace

QvlResult parseQvl(const QByteArray &bytes)
{
    if (!startsLikeXml(bytes))
        return failure(QStringLiteral("not the XML form of the table (the compact form cannot be read)"));

    QXmlStreamReader xml;
    // A windows-1256 document is turned into text first. Any other goes to the reader as bytes,
    // and the reader then works out the encoding itself.
    if (declaresCodePage1256(bytes))
        xml.addData(qui::cp1256::decode(bytes));
    else
        xml.addData(bytes);

    // One entry per element still open: its fields, its gathered text, and whether it has child
    // elements, which decides at its end whether it becomes a field of its parent.
    struct Open
    {
        QString name;
        Fields fields;
        QString text;
        bool hasChildElements = false;
    };
    std::vector<Open> stack;
    QList<Fields> rows;
    bool namesTheField = false; // "namad" met as a value: a field definition
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            // A child makes the parent a container, so the parent's own text, such as the blanks
            // between children, is never taken as a field value.
            if (!stack.empty())
                stack.back().hasChildElements = true;
            Open element;
            element.name = xml.name().toString();
            for (const QXmlStreamAttribute &a : xml.attributes()) {
                element.fields.append({a.name().toString(), a.value().toString()});
                namesTheField = namesTheField || a.value().compare(kNamad, Qt::CaseInsensitive) == 0;
            }
            stack.push_back(std::move(element));
            break;
        }
        case QXmlStreamReader::Characters:
            if (!stack.empty())
                stack.back().text += xml.text();
            break;
        case QXmlStreamReader::EndElement: {
            Open element = std::move(stack.back());
            stack.pop_back();
            // An element with text only is a field of the element around it.
            if (!element.hasChildElements && !stack.empty()) {
                stack.back().fields.append({element.name, element.text});
                namesTheField = namesTheField || element.text.trimmed().compare(kNamad, Qt::CaseInsensitive) == 0;
            }
            // Example: in <ROW><namad>X</namad></ROW> the namad element ends first and gives ROW
            // the field (namad, X). It carries no namad field itself, so only ROW becomes a row
            // when it ends.
            if (carriesSymbol(element.fields))
                rows.append(element.fields);
            break;
        }
        default:
            break;
        }
    }
    // A malformed document fails with the reader's line and message, and the rows read before the
    // error are dropped.
    if (xml.hasError())
        return failure(QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString()));

    QvlResult result;
    result.table = tableOf(rows);
    // A saved empty table still defines its fields.
    if (rows.isEmpty() && namesTheField)
        result.table.columns.append({kNamad, qdata::FieldType::String, 0});
    return result;
}

QvlResult readQvl(const QString &path)
{
    QFile file(path);
    // Open and read failures both report the file's own error text.
    if (!file.open(QIODevice::ReadOnly))
        return failure(file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return failure(file.errorString());
    return parseQvl(bytes);
}

QStringList qvlSymbols(const qdata::ResultSet &table, bool *ok)
{
    auto column = [&table](const QString &name) {
        for (qsizetype i = 0; i < table.columns.size(); ++i)
            if (table.columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    };
    // Both fields are found regardless of case. Without namad the table gives no symbols and ok is
    // false.
    const int namad = column(kNamad);
    const int field00 = column(QStringLiteral("Field00"));
    if (ok)
        *ok = namad >= 0;
    if (namad < 0)
        return {};

    struct Entry
    {
        QString symbol;
        std::optional<double> position;
    };
    std::vector<Entry> entries;
    for (const QList<QVariant> &row : table.rows) {
        // value() reads past the end of a short row as null, so such a row is skipped.
        const QVariant v = row.value(namad);
        if (v.isNull() || v.toString().trimmed().isEmpty())
            continue;
        // The symbol is kept as stored; trimming only decides whether it is blank.
        Entry e{v.toString(), std::nullopt};
        if (field00 >= 0) {
            bool numeric = false;
            // Example: Field00 texts "10", " 2" and "x" give 10, 2 and no position, so the order
            // is 2, 10, then x. Compared as text, "10" would sort before "2".
            const double p = row.value(field00).toString().trimmed().toDouble(&numeric);
            if (numeric)
                e.position = p;
        }
        entries.push_back(e);
    }
    if (field00 >= 0)
        std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
            if (a.position && b.position)
                return *a.position < *b.position;
            // A row with a position comes before one without. Two rows without a position compare
            // equal, so the stable sort keeps their row order.
            return a.position.has_value() && !b.position.has_value();
        });
    QStringList symbols;
    for (const Entry &e : entries)
        symbols << e.symbol;
    return symbols;
}

} // namespace Basket
