// Writing the full screening sheet (700 rows by 13 columns, the export's layout
// and formats) in both formats, against python3-xlsxwriter writing the same
// sheet. Prints medians and the ratios of one run.
#include "platform/sheets/save.h"
#include "platform/sheets/titledtable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace qsheets;

namespace {

// Rows in the generated sheet. Together with the 13 headers this sets the sheet's size.
constexpr int kRows = 700;
// Each save is timed this many times. The same count is passed to the python peer.
constexpr int kRuns = 15;

// Builds the same table on every call. The random-looking cells come from a fixed-seed generator,
// so every run and the peer see identical content.
TitledTable screeningTable()
{
    TitledTable t;
    t.title = QStringLiteral("Tessavar سهام در تاریخ: 1403/02/28");
    t.credit = QStringLiteral("Quarvel - www.example.com");
    t.headers = {QStringLiteral("ردیف"), QStringLiteral("نماد"), QStringLiteral("تایید سودآوری"),
                 QStringLiteral("برتری سودآوری"), QStringLiteral("تایید کانسلیم"), QStringLiteral("برتری کانسلیم"),
                 QStringLiteral("تایید توان تعدیل"), QStringLiteral("%"), QStringLiteral("برتری نرخ فروش"),
                 QStringLiteral("برتری مقدار فروش"), QStringLiteral("%"), QStringLiteral("NAV"), QStringLiteral("P/NAV %")};
    // One width per header: 13 entries.
    t.columnWidths = {1280, 3328, 3328, 3328, 3328, 3328, 3328, 1820, 3380, 3380, 1820, 3380, 3380};
    // A lone non-breaking space stands for a set mark in the mark columns.
    const QString met(QChar(0x00A0));
    quint32 x = 2024;
    // A linear congruential step from seed 2024. It returns the upper 16 bits of each new state.
    auto next = [&x] { x = x * 1103515245u + 12345u; return x >> 16; };
    // About one in three marks is empty. Of the rest, one in seven is the text value and the
    // others are `met`. The text branch draws a second number.
    auto mark = [&] { return next() % 3 == 0 ? QString() : next() % 7 == 0 ? QStringLiteral("ندارد") : met; };
    // Row layout: number, symbol, five marks, a whole number in −100..99, two marks, a one-decimal
    // value such as "37.4", a number in 1000..90999, and one in 0..399. That makes 13 cells.
    for (int i = 1; i <= kRows; ++i) {
        QList<QVariant> row{i, QStringLiteral("نماد%1").arg(i)};
        for (int c = 0; c < 5; ++c)            // TTM, CANSLIM and tadil marks
            row.append(mark());
        row.append(QString::number(int(next() % 200) - 100));
        row.append(mark());                    // sales rate and amount
        row.append(mark());
        row.append(QStringLiteral("%1.%2").arg(next() % 90).arg(next() % 10));
        row.append(QString::number(1000 + next() % 90000));
        row.append(QStringLiteral("%1").arg(next() % 400));
        t.rows.append(row);
    }
    // `\r` separates the lines of the note.
    t.note = QStringLiteral("شرکتهای فوق بر اساس برقراری شروط زیر انتخاب شده اند:       \r (تایید سودآوری)  (برتری سودآوری) "
                            "\rنوع بازار:   \r (بورس)  (فرابورس) ");
    return t;
}

// Writes the table as compact JSON for the python peer: rows as arrays, widths as numbers, and
// sheetName left at its default.
QByteArray tableJson(const TitledTable &t)
{
    QJsonArray rows;
    for (const QList<QVariant> &r : t.rows)
        rows.append(QJsonArray::fromVariantList(r));
    QJsonArray widths;
    for (const int w : t.columnWidths)
        widths.append(w);
    return QJsonDocument(QJsonObject{{"sheetName", t.sheetName}, {"title", t.title}, {"credit", t.credit},
                                     {"headers", QJsonArray::fromStringList(t.headers)}, {"widths", widths},
                                     {"rows", rows}, {"note", t.note}})
        .toJson(QJsonDocument::Compact);
}

// Each run builds the workbook model from the table and then saves it, so both steps are timed. A
// failed save returns −1 at once.
double medianMs(const TitledTable &table, const QString &path)
{
    QList<double> times;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        const SaveResult r = save(titledTableWorkbook(table), path);
        times.append(timer.nsecsElapsed() / 1e6);
        if (!r.ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(r.message));
            return -1;
        }
    }
    std::sort(times.begin(), times.end());
    // Upper-middle element after sorting. With 15 runs that is index 7, the true median.
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const TitledTable table = screeningTable();

    // The two measurements differ only in the path's suffix.
    const double xlsx = medianMs(table, dir.filePath(QStringLiteral("ours.xlsx")));
    const double xls = medianMs(table, dir.filePath(QStringLiteral("ours.xls")));

    const QString json = dir.filePath(QStringLiteral("table.json"));
    QFile f(json);
    if (!f.open(QIODevice::WriteOnly) || f.write(tableJson(table)) < 0)
        return 1;
    f.close();
    QProcess python;
    // The peer gets its script, the JSON, its output path and the run count. It is expected to
    // print its median in ms on stdout.
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QUARVEL_SHEETS_PEER), json,
                                                      dir.filePath(QStringLiteral("peer.xlsx")), QString::number(kRuns)});
    // Waits up to ten minutes for the peer.
    python.waitForFinished(600000);
    bool ok = false;
    // Output that is not a number leaves `ok` false.
    const double peer = QString::fromLatin1(python.readAllStandardOutput()).trimmed().toDouble(&ok);
    // Any failed measurement, on either side, ends with status 1.
    if (!ok || xlsx < 0 || xls < 0) {
        std::fprintf(stderr, "python3-xlsxwriter peer failed: %s\n", python.readAllStandardError().constData());
        return 1;
    }

    std::printf("screening sheet, %d rows x 13 columns, median of %d runs\n", kRows, kRuns);
    std::printf("  .xlsx ours (model + libxlsxwriter)  %8.2f ms\n", xlsx);
    std::printf("  .xls  ours (model + BIFF8)          %8.2f ms\n", xls);
    std::printf("  .xlsx python3-xlsxwriter            %8.2f ms\n", peer);
    // A ratio below 1 means our save was faster than the peer's.
    std::printf("  ratio ours .xlsx / python3-xlsxwriter  %.3f\n", xlsx / peer);
    std::printf("  ratio ours .xls  / python3-xlsxwriter  %.3f\n", xls / peer);
    return 0;
}
