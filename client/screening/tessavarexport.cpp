/*
 * Turns the screening dataset into a titled export table. exportRows walks every record and reads
 * a fixed list of fields by index into rows, each led by a 1-based ordinal. exportTable adds the
 * dated title, the credit line, the thirteen headers and widths, and a note from exportNote that
 * names the chosen criteria and markets. During the walk, PositionKeeper and a ControlsDisabler
 * are held, and the record position is restored when the walk ends.
 */
#include "client/screening/tessavarexport.h"

#include "common/settings.h"
#include "platform/data/controlsdisabler.h"
#include "platform/data/dataset.h"

namespace tessavar {

namespace {

// The exported fields after the ordinal, in column order.
const char *const kExportFields[] = {
    "namad", "TTM_tick_calc", "TTM_plus_calc", "Canslim_tick_calc", "Canslim_plus_calc", "tadil_tick_calc",
    "Tadil_diff_calc", "tadil_plus_calc", "rection_calc", "rection_diff_calc", "nav_calc", "pnav_calc"};

// Goes back to a record number when the walk ends, also when it fails.
class PositionKeeper
{
public:
    // The record number is captured at construction and restored by the destructor.
    explicit PositionKeeper(qdata::DataSet &ds) : m_ds(ds), m_recNo(ds.RecNo()) {}
    ~PositionKeeper()
    {
        // It restores only while the dataset is still active and the saved number is positive, so
        // an empty dataset (RecNo 0) is left alone. It also runs when the walk throws.
        if (m_ds.Active() && m_recNo > 0)
            m_ds.SetRecNo(m_recNo);
    }
    Q_DISABLE_COPY_MOVE(PositionKeeper)

private:
    qdata::DataSet &m_ds;
    int m_recNo;
};

} // namespace

// The note has a fixed heading, then the label of each set criterion in table order, then the
// market heading and labels, with \r as the line break. When nothing is set, only the headings
// remain.
QString exportNote(const ExportCriteria &c)
{
    QString note = QStringLiteral("شرکتهای فوق بر اساس برقراری شروط زیر انتخاب شده اند:       \r");
    const std::pair<bool, const char16_t *> boxes[] = {
        {c.ttmTick, u" (تایید سودآوری) "},   {c.ttmPlus, u" (برتری سودآوری) "},
        {c.canslimTick, u" (تایید کانسلیم) "}, {c.canslimPlus, u" (برتری کانسلیم) "},
        {c.tadilTick, u" (تایید توان تعدیل) "}, {c.tadilPlus, u" (برتری نرخ فروش) "},
        {c.rection, u" (برتری مقدار فروش) "}};
    for (const auto &[on, label] : boxes) {
        if (on)
            note += QString::fromUtf16(label);
    }
    note += QStringLiteral("\r");
    note += QStringLiteral("نوع بازار:   ");
    note += QStringLiteral("\r");
    const std::pair<bool, const char16_t *> markets[] = {
        {c.bourse, u" (بورس) "}, {c.farabourse, u" (فرابورس) "}, {c.paye, u" (پایه) "}};
    for (const auto &[on, label] : markets) {
        if (on)
            note += QString::fromUtf16(label);
    }
    return note;
}

QString defaultExportCreditLine()
{
    return QStringLiteral("تهیه شده با نرم افزار Tessavar سهام");
}

QString exportCreditLine()
{
    // A missing or blank setting falls back to the default credit line.
    const QString line = Settings::value(QStringLiteral("Export/CreditLine"));
    return line.isEmpty() ? defaultExportCreditLine() : line;
}

QList<QList<QVariant>> exportRows(qdata::DataSet &ds)
{
    QList<QList<QVariant>> rows;
    // An inactive dataset yields no rows, and no field is looked up.
    if (!ds.Active())
        return rows;
    QList<int> fields;
    for (const char *name : kExportFields)
        fields << ds.FieldIndex(QLatin1String(name));

    PositionKeeper keep(ds);
    // Declared after PositionKeeper, so it is destroyed first, and the position is restored after
    // the ControlsDisabler is released.
    qdata::ControlsDisabler still(ds);
    rows.reserve(ds.RecordCount());
    for (int row = 0; row < ds.RecordCount(); ++row) {
        QList<QVariant> values;
        values.reserve(1 + fields.size());
        // The ordinal counts from 1: row 0 is exported as 1.
        values << QVariant(qint64(row + 1));
        for (int f : fields)
            values << (f >= 0 ? QVariant(ds.TextAt(row, f)) : QVariant(QString()));
        rows << values;
    }
    return rows;
}

qsheets::TitledTable exportTable(const QString &persianDate, const QString &creditLine,
                                 const QList<QList<QVariant>> &rows, const ExportCriteria &criteria)
{
    qsheets::TitledTable t;
    t.title = QStringLiteral("Tessavar سهام در تاریخ: ") + persianDate;
    t.credit = creditLine;
    // The ordinal plus the twelve fields, in kExportFields order. The two "%" headers sit over
    // Tadil_diff_calc and rection_diff_calc, so headers, widths and kExportFields must change
    // together.
    t.headers = {QStringLiteral("ردیف"),          QStringLiteral("نماد"),           QStringLiteral("تایید سودآوری"),
                 QStringLiteral("برتری سودآوری"), QStringLiteral("تایید کانسلیم"),  QStringLiteral("برتری کانسلیم"),
                 QStringLiteral("تایید توان تعدیل"), QStringLiteral("%"),           QStringLiteral("برتری نرخ فروش"),
                 QStringLiteral("برتری مقدار فروش"), QStringLiteral("%"),           QStringLiteral("NAV"),
                 QStringLiteral("P/NAV %")};
    t.columnWidths = {1280, 3328, 3328, 3328, 3328, 3328, 3328, 1820, 3380, 3380, 1820, 3380, 3380};
    t.rows = rows;
    t.note = exportNote(criteria);
    return t;
}

} // namespace tessavar
