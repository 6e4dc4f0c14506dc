#pragma once

#include <QString>

#include <functional>

// Where the company list's filter takes its key from.
//
// The filter of `companyCTbl` decides each record by the first window of a
// fixed order that is showing. The windows of that order register here when
// they are constructed, so that the filter needs none of their headers:
//
//     registerFilterKey(FilterKeyWindow::Screening,
//                       [this] { return isVisible(); },
//                       [] { return DmServer->TessavarClientDataSet.FieldByName("namad")->AsString(); });
//
// and unregister in their destructor. A window that is not registered counts
// as not showing. The hub (`propFrm`, key `mainFrm->namad_name`) is known to
// the filter itself and needs no registration.
//
// The key test is fixed by the slot: the company browser accepts a record
// whose symbol contains the key (case-sensitive; an empty key accepts no
// record), every other window accepts a symbol equal to the key. When no
// window is showing, every record is accepted.
namespace companyfilter {

// The order in which the windows are asked; the first showing one decides.
enum class FilterKeyWindow {
    CompanyBrowser = 1,    // companiesFrm: the text of its search box Edit1
    PeerComparison,        // com_DiffFrm: its selectNamad
    MonthlySales,          // forushFrm: mainFrm->namad_name
    Hub,                   // propFrm: mainFrm->namad_name (built in)
    TwoDateComparison,     // quarvelHistoryFrm: the selected text of AdvStringGrid1
    Screening,             // QuarvelFrm: namad of the screening dataset's current record
    ReportArrivals,        // repChangesFrm: its namadRep
    // Before the watch list: it opens over the watch list, and its own row
    // must decide while both show.
    OwnReportArrivals,     // myRepChangesFrm: its namadRep
    WatchList,             // myQuarvelFrm: namad of the watch-list table's current record
};

using ShowingFn = std::function<bool()>;
using KeyFn = std::function<QString()>;

// Registering a slot again replaces the earlier registration.
void registerFilterKey(FilterKeyWindow order, ShowingFn isShowing, KeyFn key);
void unregisterFilterKey(FilterKeyWindow order);
void clearFilterKeys();

// The decision for one symbol under the windows' present state.
bool acceptsSymbol(const QString &namad);

} // namespace companyfilter
