#include "client/core/dmserver.h"

#include "client/core/forms.h"
#include "client/screening/quarvelfrm.h"
#include "client/screening/quarvelhistoryfrm.h"
#include "client/screening/tessavarmarks.h"
#include "client/screening/tessavarwatchlist.h"

#include <QCheckBox>

#include <array>
#include <iterator>

// The screening marks and the screening filter: the rules live in
// tessavarmarks; these events read the screening window's settings and the
// record's values and write the marks back.

namespace {

using tessavar::Column;

// The calculated fields the marks go to, in the order they are written.
constexpr const char16_t *kMarkFields[] = {
    u"ttm_tick_calc",     u"ttm_plus_calc",      u"canslim_tick_calc", u"canslim_plus_calc",
    u"tadil_tick_calc",   u"type_calc",          u"tadil_plus_calc",   u"rection_calc",
    u"rection_diff_calc", u"rection_diff_calc2", u"tadil_diff_calc",   u"tadil_diff_calc2",
    u"nav_calc",          u"pnav_calc",          u"nav_calc2",         u"pnav_calc2"};
constexpr size_t kMarkFieldCount = std::size(kMarkFields);

// The screening fields of one dataset's field list, found once instead of by
// name on every row of every open. A new field list (another dataset, or the
// same one reopened) has another generation, and the fields are found again.
struct ScreeningFields
{
    const qdata::DataSet *dataSet = nullptr;
    quint64 generation = 0;
    std::array<const qdata::Field *, size_t(Column::Count)> read{};
    std::array<qdata::Field *, kMarkFieldCount> marks{};
    QString chosenName;                    // the field that Column::TadilPlusChosen read last
    const qdata::Field *chosen = nullptr;
};

ScreeningFields &fieldsOf(qdata::DataSet &ds)
{
    // The events run on the thread that owns the dataset; each thread keeps its own.
    thread_local ScreeningFields f;
    if (f.dataSet != &ds || f.generation != ds.FieldListGeneration()) {
        f.dataSet = &ds;
        f.generation = ds.FieldListGeneration();
        for (size_t c = 0; c < f.read.size(); ++c) {
            const QStringView name = tessavar::columnName(Column(c));
            f.read[c] = name.isEmpty() ? nullptr : ds.FindField(name);
        }
        for (size_t m = 0; m < kMarkFieldCount; ++m)
            f.marks[m] = ds.FindField(QStringView(kMarkFields[m]));
        f.chosenName.clear();
        f.chosen = nullptr;
    }
    return f;
}

tessavar::TextReader readerOf(qdata::DataSet &ds, const QString &chosenName = QString())
{
    ScreeningFields &f = fieldsOf(ds);
    if (!chosenName.isEmpty() && chosenName != f.chosenName) {
        f.chosenName = chosenName;
        f.chosen = ds.FindField(chosenName);
    }
    return [&f](Column c) {
        const size_t i = size_t(c);
        const qdata::Field *field = c == Column::TadilPlusChosen ? f.chosen : i < f.read.size() ? f.read[i] : nullptr;
        return field ? field->Text() : qdata::FieldText();
    };
}

void store(qdata::Field *f, const std::optional<QString> &value)
{
    if (!f)
        return;
    if (value)
        f->SetAsString(*value);
    else
        f->Clear();
}

void store(qdata::Field *f, const QString &value)
{
    if (f)
        f->SetAsString(value);
}

void store(qdata::Field *f, double value)
{
    if (f)
        f->SetAsFloat(value);
}

void store(qdata::Field *f, int value)
{
    if (f)
        f->SetAsInteger(value);
}

// The marks in the order of kMarkFields, through `put(index, value)`.
template <typename Put>
void storeMarks(const tessavar::Marks &m, Put &&put)
{
    put(0, m.ttm_tick_calc);
    put(1, m.ttm_plus_calc);
    put(2, m.canslim_tick_calc);
    put(3, m.canslim_plus_calc);
    put(4, m.tadil_tick_calc);
    put(5, m.type_calc);
    put(6, m.tadil_plus_calc);
    put(7, m.rection_calc);
    put(8, m.rection_diff_calc);
    put(9, m.rection_diff_calc2);
    put(10, m.tadil_diff_calc);
    put(11, m.tadil_diff_calc2);
    put(12, m.nav_calc);
    put(13, m.pnav_calc);
    put(14, m.nav_calc2);
    put(15, m.pnav_calc2);
}

tessavar::MarkSettings currentMarkSettings()
{
    tessavar::MarkSettings settings;
    if (QuarvelFrm)
        settings = QuarvelFrm->markSettings();
    else
        settings.watchListShowing = tessavar::watchListShowing();
    return settings;
}

// The writes of a record calculation: as the field writes above store them.
void storeIn(qdata::RecordCalc &rec, const qdata::Field &f, const std::optional<QString> &value)
{
    if (value)
        rec.SetAsString(f, *value);
    else
        rec.Clear(f);
}

void storeIn(qdata::RecordCalc &rec, const qdata::Field &f, const QString &value)
{
    rec.SetAsString(f, value);
}

void storeIn(qdata::RecordCalc &rec, const qdata::Field &f, double value)
{
    rec.SetAsFloat(f, value);
}

void storeIn(qdata::RecordCalc &rec, const qdata::Field &f, int value)
{
    rec.SetAsInteger(f, value);
}

} // namespace

void TDmServer::TessavarClientDataSetCalcFields(qdata::DataSet &ds)
{
    const tessavar::MarkSettings settings = currentMarkSettings();
    const tessavar::Marks m = tessavar::computeMarks(readerOf(ds, settings.chosenTadilPlusName()), settings);
    const ScreeningFields &f = fieldsOf(ds);
    storeMarks(m, [&f](size_t i, const auto &value) { store(f.marks[i], value); });
}

qdata::RecordCalcFunction TDmServer::TessavarClientDataSetCalcRecord(qdata::DataSet &ds)
{
    const tessavar::MarkSettings settings = currentMarkSettings();
    // The fields are found here, on the dataset's thread; the records only read them.
    readerOf(ds, settings.chosenTadilPlusName());
    const ScreeningFields f = fieldsOf(ds);
    return [settings, f](qdata::RecordCalc &rec) {
        const tessavar::TextReader reader = [&f, &rec](Column c) {
            const size_t i = size_t(c);
            const qdata::Field *field = c == Column::TadilPlusChosen ? f.chosen : i < f.read.size() ? f.read[i] : nullptr;
            return field ? rec.Text(*field) : qdata::FieldText();
        };
        const tessavar::Marks m = tessavar::computeMarks(reader, settings);
        storeMarks(m, [&f, &rec](size_t i, const auto &value) {
            if (f.marks[i])
                storeIn(rec, *f.marks[i], value);
        });
    };
}

bool TDmServer::TessavarClientDataSetFilterRecord(qdata::DataSet &ds)
{
    // While the two-date comparison shows, it decides. The window exists from
    // start-up on, so what counts is whether it is on screen.
    if (quarvelHistoryFrm && quarvelHistoryFrm->isVisible())
        return tessavar::acceptsRowForComparison(readerOf(ds), quarvelHistoryFrm->CheckBox5->isChecked());
    if (!QuarvelFrm)
        return true;
    return tessavar::acceptsRow(readerOf(ds), QuarvelFrm->filterSettings());
}
