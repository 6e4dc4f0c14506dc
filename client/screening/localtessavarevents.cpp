/*
 * Fills and filters the local screening marks, one record at a time. tessavarQryCalcFields reads
 * the screening window's settings (defaults when that window does not exist), stores the five row
 * marks, then runs one sales query on prdQry for the record and stores tadil_plus_calc from its
 * rows. tessavarQryFilterRecord reads that stored tadil_plus_calc field, so it relies on the
 * calculated fields being filled first.
 */
#include "client/core/dm.h"

#include "client/core/forms.h"
#include "client/screening/localmarks.h"
#include "client/screening/quarvelfrm.h"

#include <QCheckBox>

// The screening marks and filter of the local data path: the rules live in
// localmarks; these events read the screening window's settings, the row and
// the company's monthly sales, and write the marks back.

namespace {

tessavar::RowReader readerOf(qdata::DataSet &ds)
{
    // The lambda captures the dataset by reference and reads the current record each time it is
    // called, so it must not outlive `ds`. A missing field gives a null QVariant.
    return [&ds](QStringView name) {
        const qdata::Field *f = ds.FindField(name);
        return f ? f->Value() : QVariant();
    };
}

void store(qdata::DataSet &ds, QStringView name, const QString &value)
{
    // A field the dataset lacks is skipped without an error.
    if (qdata::Field *f = ds.FindField(name))
        f->SetAsString(value);
}

std::optional<double> numberOrNull(const qdata::Field *f)
{
    // A missing or null field gives nullopt; otherwise numberOf decides.
    if (!f || f->IsNull())
        return std::nullopt;
    return tessavar::numberOf(f->Value());
}

QList<tessavar::local::SalesRow> salesRows(qdata::DataSet &sales)
{
    QList<tessavar::local::SalesRow> rows;
    const qdata::Field *year = sales.FindField(u"year");
    const qdata::Field *month = sales.FindField(u"month");
    const qdata::Field *share = sales.FindField(u"prd_percent");
    const qdata::Field *growth = sales.FindField(u"nerkh_roshd_mah");
    // The walk keeps the query's order (newest month, then largest share) and leaves the cursor at
    // Eof.
    for (sales.First(); !sales.Eof(); sales.Next()) {
        rows.append({year ? year->AsString() : QString(), month ? month->AsString() : QString(), numberOrNull(share),
                     numberOrNull(growth)});
    }
    return rows;
}

} // namespace

void TDm::tessavarQryCalcFields(qdata::DataSet &ds)
{
    tessavar::MarkSettings settings;
    // Without the screening window, the default MarkSettings give the threshold, onePrd and the
    // share limit.
    if (QuarvelFrm)
        settings = QuarvelFrm->markSettings();
    const tessavar::RowReader row = readerOf(ds);
    const tessavar::local::Marks m = tessavar::local::computeMarks(row, settings.canslimThreshold);
    store(ds, u"TTM_tick_calc", m.TTM_tick_calc);
    store(ds, u"TTM_plus_calc", m.TTM_plus_calc);
    store(ds, u"Canslim_tick_calc", m.Canslim_tick_calc);
    store(ds, u"Canslim_plus_calc", m.Canslim_plus_calc);
    store(ds, u"tadil_tick_calc", m.tadil_tick_calc);

    // The price-growth mark: one sales query per record.
    const bool service = tessavar::local::isServiceCompany(row);
    const qdata::Field *namad = ds.FindField(u"namad");
    QString sql = QStringLiteral("select * from forush\n");
    // The prd_name parameter is bound to "total_mablagh" below. A service company reads only its
    // total rows; any other company reads every product row except the total.
    sql += service ? QStringLiteral("where (namad=:namad) and (prd_name=:prd_name)\n")
                   : QStringLiteral("where (namad=:namad) and (prd_name<>:prd_name)\n");
    sql += QStringLiteral("order by year desc, month desc, prd_percent desc\n");
    // A service company needs only its first row; otherwise 30 rows leave room for the latest
    // month's products.
    sql += service ? QStringLiteral("limit 3") : QStringLiteral("limit 30");
    openQuery(prdQry, sql,
              {{QStringLiteral("namad"), namad ? namad->AsString() : QString()},
               {QStringLiteral("prd_name"), QStringLiteral("total_mablagh")}});
    bool ok = false;
    // A share limit that is not a number falls back to 30.
    const double share = settings.multiPrdPercent.toDouble(&ok);
    store(ds, u"tadil_plus_calc",
          tessavar::local::priceGrowthMark(salesRows(prdQry), service, settings.onePrd, ok ? share : 30));
}

bool TDm::tessavarQryFilterRecord(qdata::DataSet &ds)
{
    // The price-growth criterion while its box is ticked and enabled; the
    // industry choice of the screening window as on the server path.
    if (!QuarvelFrm)
        return true;
    if (QuarvelFrm->CheckBox6->isChecked() && QuarvelFrm->CheckBox6->isEnabled()) {
        const qdata::Field *mark = ds.FindField(u"tadil_plus_calc");
        // A missing mark field or any text other than "*" rejects the record.
        if (!mark || mark->AsString() != tessavar::local::mark())
            return false;
    }
    const tessavar::FilterSettings filter = QuarvelFrm->filterSettings();
    if (filter.industry) {
        const qdata::Field *industry = ds.FindField(u"industry");
        // A record with no industry field or a null industry passes the industry choice.
        if (industry && !industry->IsNull() && industry->AsString() != *filter.industry)
            return false;
    }
    return true;
}
