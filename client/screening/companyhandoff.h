#pragma once

#include <QString>

class TmainFrm;

namespace qdata {
class DataSet;
}

// The current-company hand-off: a list window makes a symbol the current
// company by letting the company list `companyCTbl` pick the symbol's record
// through its filter (the key comes from the showing window, see
// companyfilterkeys.h), copying thirteen columns of that record into the main
// window's current-company fields, writing the symbol into the hub's `Label5`,
// and showing the hub modally.
//
// Who calls what:
//   screening grid (double click / Enter), two-date comparison, report arrivals:
//       handOffToHub()
//   watch list (double click / Enter):
//       handOffToHub(CopyRules::watchList())
//   peer comparison (context action, on close; no hub shown):
//       selectCurrentCompany(CopyRules::reference())
//   company browser (copies its grid's current row under its own search filter):
//       copyCurrentCompany(DmServer->companyCTbl, CopyRules::browser())
//   the hub's own company choice:
//       CopyRules::hubChoice() (the hub sets the symbol itself first)

// The thirteen current-company fields, as text.
struct CurrentCompany
{
    QString namad_name;
    QString namad_type;
    QString namad_TSECode;
    QString namad_nav;
    QString ind_rate;
    QString namad_code;
    QString namad_url;
    QString namad_InsCode;
    QString namad_shenavar;
    QString namad_industry;
    QString namad_market2;
    QString mah_rep;
    QString fasl_rep;

    friend bool operator==(const CurrentCompany &, const CurrentCompany &) = default;
};

// How the copies differ. A null or missing column gives an empty field except
// where a rule says otherwise; `inscode` is trimmed; a null or empty
// `shenavar` gives "-" in every copy.
struct CopyRules
{
    // What a null `industry` becomes.
    QString nullIndustry = QStringLiteral("-");
    // False when the symbol is already the current one and is not read back
    // from the record (the hub's own choice): `namad_name` and `Label5` stay.
    bool copySymbol = true;

    static CopyRules reference();  // null industry "-"
    static CopyRules watchList();  // null industry ""
    static CopyRules browser();    // null industry ""
    static CopyRules hubChoice();  // null industry "", symbol not copied
};

// The fields of the current record of `companies` under the rules. Columns are
// found by name regardless of case; an absent column reads as null.
CurrentCompany readCurrentCompany(const qdata::DataSet &companies, const CopyRules &rules);

// Writes the fields into the main window (namad_name only when the rules copy
// the symbol).
void applyCurrentCompany(const CurrentCompany &company, TmainFrm &target, const CopyRules &rules);

// Copies the current record of `companies` into `mainFrm` and, when the rules
// copy the symbol, the symbol into `propFrm->Label5`. Does nothing on an empty
// dataset; returns whether a record was copied.
bool copyCurrentCompany(qdata::DataSet &companies, const CopyRules &rules = CopyRules::reference());

// Steps of the hand-off without the hub: switches the filter of
// `DmServer->companyCTbl` off and on (so it runs with the present key), copies
// its first accepted record, and switches the filter off again, also when the
// filter event raises. Returns false, silently and with nothing changed, when
// no record is accepted.
bool selectCurrentCompany(const CopyRules &rules = CopyRules::reference());

// The reference hand-off: selectCurrentCompany, then the hub shown modally.
// Returns false when no record was accepted (the hub is not shown).
bool handOffToHub(const CopyRules &rules = CopyRules::reference());
