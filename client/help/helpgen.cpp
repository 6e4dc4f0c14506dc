// quarvel-helpgen: turns the Persian help sources (Markdown) into the PDF
// guides that lie beside the program.
//
//   quarvel-helpgen <output folder> <source.md>...
//
// Each source "name.md" becomes "name.pdf": A4 pages, right to left, in the
// Persian font that the program itself uses, with page numbers.
#include "platform/ui/persianfont.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>

namespace {

// Colours for level-1 headings and for deeper headings, as setRightToLeft applies them.
const QColor kHeading(0x0B, 0x1F, 0x36);
const QColor kAccent(0x1E, 0x5F, 0xA8);

// Every message goes to standard error with the tool's name in front.
void err(const QString &text)
{
    std::fprintf(stderr, "quarvel-helpgen: %s\n", qPrintable(text));
}

// Every block right to left; headings in the program's colours.
void setRightToLeft(QTextDocument &doc)
{
    // Both the document's default text option and every block format below are set to right to
    // left.
    QTextOption option = doc.defaultTextOption();
    option.setTextDirection(Qt::RightToLeft);
    doc.setDefaultTextOption(option);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        QTextBlockFormat format = block.blockFormat();
        format.setLayoutDirection(Qt::RightToLeft);
        format.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        // Lines are spaced at 118% of their normal height.
        format.setLineHeight(118, QTextBlockFormat::ProportionalHeight);
        const int level = format.headingLevel();
        if (level > 0) {
            // Level-1 headings get no space above, deeper headings 14 above; every heading gets 6
            // below and other blocks 4.
            format.setTopMargin(level == 1 ? 0 : 14);
            format.setBottomMargin(6);
        } else {
            format.setBottomMargin(4);
        }
        cursor.setBlockFormat(format);
        if (level > 0) {
            // The whole block is selected and the colour and weight merged in, so the heading's
            // other character formats stay.
            cursor.select(QTextCursor::BlockUnderCursor);
            QTextCharFormat chars;
            chars.setForeground(level == 1 ? kHeading : kAccent);
            chars.setFontWeight(QFont::Bold);
            cursor.mergeCharFormat(chars);
        }
    }
}

bool writeGuide(const QString &source, const QString &target, const QString &family)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        err(QStringLiteral("cannot read %1").arg(source));
        return false;
    }
    const QString text = QString::fromUtf8(in.readAll());

    QTextDocument doc;
    // The family found by main, at 11.5 points, is the default for all text the Markdown does not
    // style otherwise.
    QFont font(family);
    font.setPointSizeF(11.5);
    doc.setDefaultFont(font);
    doc.setMarkdown(text, QTextDocument::MarkdownDialectGitHub);
    setRightToLeft(doc);
    if (doc.isEmpty()) {
        err(QStringLiteral("%1 is empty").arg(source));
        return false;
    }

    QPdfWriter writer(target);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // With no writer margins the whole A4 sheet is handed to print(), whose own margins are then
    // the only ones.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    writer.setResolution(300);
    writer.setCreator(QStringLiteral("Quarvel"));
    // The first block's text, normally the level-1 heading, becomes the title in the PDF and in
    // the document's metadata.
    const QString title = doc.begin().text();
    writer.setTitle(title);
    doc.setMetaInformation(QTextDocument::DocumentTitle, title);
    // print() breaks the text into pages of the writer's size with 2 cm margins
    // and numbers them.
    doc.print(&writer);
    // print() returns nothing, so success is judged by a non-empty file at the target.
    if (!QFileInfo(target).isFile() || QFileInfo(target).size() == 0) {
        err(QStringLiteral("could not write %1").arg(target));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // mid(1) drops the program name: the first argument left is the output folder, the rest the
    // sources.
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        err(QStringLiteral("usage: quarvel-helpgen <output folder> <source.md>..."));
        // Exit code 2 for wrong usage, 1 for any other failure, 0 when every guide was written.
        return 2;
    }
    const QString family = qui::loadPersianFont();
    // The font is accepted only when it covers the Arabic writing system, which Persian script
    // uses.
    if (!QFontDatabase::writingSystems(family).contains(QFontDatabase::Arabic)) {
        err(QStringLiteral("no Persian font found (the setup installs fonts-noto-core)"));
        return 1;
    }
    const QDir out(args.first());
    if (!out.exists() && !QDir().mkpath(out.path())) {
        err(QStringLiteral("cannot create %1").arg(out.path()));
        return 1;
    }
    for (const QString &source : args.mid(1)) {
        // completeBaseName keeps everything before the last dot: "guide.fa.md" becomes
        // "guide.fa.pdf" in the output folder. Two sources with the same base name write the same
        // file, the later replacing the earlier.
        const QString target = out.filePath(QFileInfo(source).completeBaseName() + QStringLiteral(".pdf"));
        // The first failure ends the run; guides already written stay.
        if (!writeGuide(source, target, family))
            return 1;
    }
    return 0;
}
