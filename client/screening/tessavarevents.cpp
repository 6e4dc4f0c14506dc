#include "client/core/dmserver.h"

#include "client/core/forms.h"
#include "client/screening/quarvelfrm.h"
#include "client/screening/quarvelhistoryfrm.h"
#include "client/screening/tessavarmarks.h"
#include "client/screening/tessavarwatchlist.h"

#include <QCheckBox>

// The screening marks and the screening filter: the rules live in
// tessavarmarks; these events read the screening window's settings and the
// record's values and write the marks back.

namespace {

tessavar::RowReader readerOf(qdata::DataSet &ds)
{
    return [&ds](QStringView name) {
        const qdata::Field *f = ds.FindField(name);
        return f ? f->Value() : QVariant();
    };
}

void store(qdata::DataSet &ds, const char *name, const std::optional<QString> &value)
{
    qdata::Field *f = ds.FindField(QLatin1String(name));
    if (!f)
        return;
    if (value)
        f->SetAsString(*value);
    else
        f->Clear();
}

void store(qdata::DataSet &ds, const char *name, const QString &value)
{
    if (qdata::Field *f = ds.FindField(QLatin1String(name)))
        f->SetAsString(value);
}

void store(qdata::DataSet &ds, const char *name, double value)
{
    if (qdata::Field *f = ds.FindField(QLatin1String(name)))
        f->SetAsFloat(value);
}

void store(qdata::DataSet &ds, const char *name, int value)
{
    if (qdata::Field *f = ds.FindField(QLatin1String(name)))
        f->SetAsInteger(value);
}

} // namespace

void TDmServer::TessavarClientDataSetCalcFields(qdata::DataSet &ds)
{
    tessavar::MarkSettings settings;
    if (QuarvelFrm)
        settings = QuarvelFrm->markSettings();
    else
        settings.watchListShowing = tessavar::watchListShowing();

    const tessavar::Marks m = tessavar::computeMarks(readerOf(ds), settings);
    store(ds, "ttm_tick_calc", m.ttm_tick_calc);
    store(ds, "ttm_plus_calc", m.ttm_plus_calc);
    store(ds, "canslim_tick_calc", m.canslim_tick_calc);
    store(ds, "canslim_plus_calc", m.canslim_plus_calc);
    store(ds, "tadil_tick_calc", m.tadil_tick_calc);
    store(ds, "type_calc", m.type_calc);
    store(ds, "tadil_plus_calc", m.tadil_plus_calc);
    store(ds, "rection_calc", m.rection_calc);
    store(ds, "rection_diff_calc", m.rection_diff_calc);
    store(ds, "rection_diff_calc2", m.rection_diff_calc2);
    store(ds, "tadil_diff_calc", m.tadil_diff_calc);
    store(ds, "tadil_diff_calc2", m.tadil_diff_calc2);
    store(ds, "nav_calc", m.nav_calc);
    store(ds, "pnav_calc", m.pnav_calc);
    store(ds, "nav_calc2", m.nav_calc2);
    store(ds, "pnav_calc2", m.pnav_calc2);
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
