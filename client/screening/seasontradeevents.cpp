#include "client/core/dmserver.h"

#include "client/core/dm.h"

#include "client/company/propfrm.h"
#include "client/company/prophubwindows.h"
#include "client/company/proptradeflow.h"
#include "client/core/forms.h"
#include "common/func1.h"
#include "common/pdate.h"

#if __has_include("client/core/startfrm.h")
#include "client/core/startfrm.h"
#define QUARVEL_HAS_START_WINDOW 1
#endif

#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QLineEdit>

#include <cmath>
#include <exception>
#include <limits>
#include <optional>

// Calculated fields of the quarterly and trade datasets, and the meetings filter.

namespace {

// A whole number from a text; nothing when it is not one.
std::optional<qint64> wholeNumber(const QString &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// The text of a field that exists and holds a non-empty value.
std::optional<QString> presentText(const qdata::DataSet &ds, QStringView name)
{
    const qdata::Field *f = ds.FindField(name);
    if (!f || f->IsNull())
        return std::nullopt;
    const QString s = f->AsString();
    if (s.isEmpty())
        return std::nullopt;
    return s;
}

void setIfPresent(qdata::DataSet &ds, QStringView name, const QVariant &value)
{
    if (qdata::Field *f = ds.FindField(name))
        f->SetValue(value);
}

QString periodOrdinal(qint64 period)
{
    switch (period) {
    case 1: return QStringLiteral("اول");
    case 2: return QStringLiteral("دوم");
    case 3: return QStringLiteral("سوم");
    case 4: return QStringLiteral("چهارم");
    default: return QString();
    }
}

// The program's today as a day number: the start-up time when the start
// window has it, else the computer clock.
qint64 programTodayDayNumber()
{
    double now = DateTimeFromQDateTime(QDateTime::currentDateTime());
#ifdef QUARVEL_HAS_START_WINDOW
    if (startFrm && startFrm->interntetTime != 0)
        now = startFrm->interntetTime;
#endif
    return PersianToInt(GerToPersian(now));
}

} // namespace

namespace {

void seasonCalcFields(qdata::DataSet &ds)
{
    // Each value is computed only when the query brought its columns; a text
    // that is not a number leaves that value empty.
    if (const auto ttm = presentText(ds, u"ttm")) {
        if (const auto v = wholeNumber(*ttm))
            setIfPresent(ds, u"int_TTM", *v);
    }
    if (const auto canslim = presentText(ds, u"canslim")) {
        std::optional<qint64> v = wholeNumber(*canslim);
        if (!v) {
            // A growth percent with a fraction is rounded to a whole number.
            bool ok = false;
            const double d = canslim->trimmed().toDouble(&ok);
            if (ok && std::isfinite(d) && std::fabs(d) < 2147483647.0)
                v = qint64(std::nearbyint(d));
        }
        if (v && *v >= std::numeric_limits<int>::min() && *v <= std::numeric_limits<int>::max())
            setIfPresent(ds, u"int_CANSLIM", *v);
    }
    const qdata::Field *year = ds.FindField(u"year");
    const qdata::Field *period = ds.FindField(u"period");
    if (year && period) {
        const QString y = year->AsString();
        const QString p = period->AsString();
        setIfPresent(ds, u"label", y + QLatin1Char('[') + p + QLatin1Char(']'));
        const auto n = wholeNumber(p);
        const QString ordinal = n ? periodOrdinal(*n) : QString();
        if (!ordinal.isEmpty())
            setIfPresent(ds, u"period_calc", ordinal);
    }
}

// The running sums of one trade record; false when the record keeps none.
bool tradeCalcFields(qdata::DataSet &ds, double &perHaghighi, double &perHoghughi, bool normAsText)
{
    // Record 1 starts the sums afresh, also when its own values are unusable.
    if (ds.RecNo() == 1) {
        perHaghighi = 0;
        perHoghughi = 0;
    }
    const qdata::Field *haghighi = ds.FindField(u"haghighi_net");
    if (!haghighi || haghighi->IsNull())
        return false;
    const qdata::Field *hoghughi = ds.FindField(u"hoghughi_net");
    // Whole numbers in 64 bits: large trading values never drop out.
    const auto individual = wholeNumber(haghighi->AsString());
    const auto institutional = hoghughi && !hoghughi->IsNull() ? wholeNumber(hoghughi->AsString()) : std::nullopt;
    if (!individual || !institutional)
        return false; // this record keeps no sums; the next continues from the last stored one

    double calcHaghighi = double(*individual);
    double calcHoghughi = double(*institutional);
    if (ds.RecNo() != 1) {
        calcHaghighi += perHaghighi;
        calcHoghughi += perHoghughi;
    }
    try {
        setIfPresent(ds, u"calc_haghighi", calcHaghighi);
        setIfPresent(ds, u"calc_hoghughi", calcHoghughi);
    } catch (const std::exception &) {
        return false;
    }
    perHaghighi = calcHaghighi;
    perHoghughi = calcHoghughi;

    const double divisor = InsIndValues().sum_haghighi_net;
    if (divisor != 0 && std::isfinite(divisor)) {
        const double norm = calcHaghighi / divisor;
        setIfPresent(ds, u"norm_haghighi", normAsText ? QVariant(FloatToStr(norm)) : QVariant(norm));
    }
    return true;
}

} // namespace

void TDmServer::SeasonClientDataSetCalcFields(qdata::DataSet &ds)
{
    seasonCalcFields(ds);
}

void TDm::seasonQryCalcFields(qdata::DataSet &ds)
{
    seasonCalcFields(ds);
}

void TDmServer::Trade2ClientDataSetCalcFields(qdata::DataSet &ds)
{
    // The intrinsic-value window reads the same rows for its own series.
    if (hubWindowShowing(HubWindow::Nav))
        return;
    tradeCalcFields(ds, per_haghighi, per_hoghughi, true);
}

void TDm::tradeQryCalcFields(qdata::DataSet &ds)
{
    tradeCalcFields(ds, per_haghighi, per_hoghughi, false);
}

bool TDmServer::majmaClientDataSetFilterRecord(qdata::DataSet &ds)
{
    const qdata::Field *dayField = ds.FindField(u"intDate");
    bool upcoming = false;
    if (dayField && !dayField->IsNull()) {
        try {
            upcoming = dayField->AsLargeInt() >= programTodayDayNumber();
        } catch (const std::exception &) {
            upcoming = false;
        }
    }

    // The meetings window's controls; before that window exists it counts as
    // opened from the hub with the coming meetings chosen.
    bool listVisible = true;
    int listIndex = 1;
    QString symbolSearch;
    QString dateChoice;
    if (QDialog *w = hubWindow(HubWindow::Majma)) {
        if (const auto *list = w->findChild<QComboBox *>(QStringLiteral("ComboBox1"))) {
            listVisible = !list->isHidden();
            listIndex = list->currentIndex();
        }
        if (const auto *edit = w->findChild<QLineEdit *>(QStringLiteral("Edit1")))
            symbolSearch = edit->text();
        if (const auto *dates = w->findChild<QComboBox *>(QStringLiteral("ComboBoxEx1")))
            dateChoice = dates->currentText();
    }

    if (!listVisible) {
        if (!upcoming)
            return false;
        if (!symbolSearch.isEmpty()) {
            const qdata::Field *namad = ds.FindField(u"namad");
            if (!namad || !namad->AsString().contains(symbolSearch, Qt::CaseSensitive))
                return false;
        }
        if (!dateChoice.isEmpty()) {
            const qdata::Field *date = ds.FindField(u"date");
            if (!date || !date->AsString().contains(dateChoice, Qt::CaseSensitive))
                return false;
        }
        return true;
    }
    if (propFrm && propFrm->isVisible())
        return upcoming;
    return listIndex == 1 ? upcoming : true;
}
