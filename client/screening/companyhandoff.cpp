/*
 * Copies the company list's current record into the main window's current-company fields.
 * readCurrentCompany turns thirteen columns into text under a CopyRules, applyCurrentCompany
 * writes them, and copyCurrentCompany joins the two and also sets the hub's label. The select
 * functions let the list's filter choose the record by filtering again and taking the first
 * accepted one. Their guards switch the filter off afterwards, also when an exception leaves the
 * scope. The local variant also reloads companyTbl outside its master link and restores that link
 * afterwards.
 */
#include "client/screening/companyhandoff.h"

#include "client/company/propfrm.h"
#include "client/core/dm.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "platform/data/dataset.h"
#include "platform/ui/modal.h"

#include <QLabel>

namespace {

// Null and absent columns read as an empty text.
QString text(const qdata::DataSet &ds, QStringView column, bool *isNull = nullptr)
{
    const qdata::Field *f = ds.FindField(column);
    // An absent column and a null field both report null through isNull.
    const bool null = !f || f->IsNull();
    if (isNull)
        *isNull = null;
    return null ? QString() : f->AsString();
}

// Switches the company list's filter off when the scope ends, whatever
// happened inside, so that lookups into the list keep seeing every company.
class FilterOffGuard
{
public:
    explicit FilterOffGuard(qdata::DataSet &ds) : m_ds(ds) {}
    ~FilterOffGuard()
    {
        try {
            m_ds.SetFiltered(false);
        } catch (...) {
            // Switching a filter off runs no event; nothing can be left half done.
        }
    }
    Q_DISABLE_COPY_MOVE(FilterOffGuard)

private:
    qdata::DataSet &m_ds;
};

} // namespace

CopyRules CopyRules::reference()
{
    return {};
}

CopyRules CopyRules::watchList()
{
    CopyRules r;
    // Only the null-industry text differs from the reference rules.
    r.nullIndustry.clear();
    return r;
}

CopyRules CopyRules::browser()
{
    return watchList();
}

CopyRules CopyRules::hubChoice()
{
    CopyRules r = watchList();
    r.copySymbol = false;
    return r;
}

CurrentCompany readCurrentCompany(const qdata::DataSet &companies, const CopyRules &rules)
{
    CurrentCompany c;
    c.namad_name = text(companies, u"namad");
    c.namad_type = text(companies, u"type");
    c.namad_TSECode = text(companies, u"TSE_code");
    c.namad_nav = text(companies, u"nav");
    c.ind_rate = text(companies, u"industry_rate");
    c.namad_code = text(companies, u"code");
    c.namad_url = text(companies, u"eng_url");
    c.namad_InsCode = text(companies, u"inscode").trimmed();
    c.namad_shenavar = text(companies, u"shenavar");
    // This also covers a null shenavar, since text gives an empty string for null.
    if (c.namad_shenavar.isEmpty())
        c.namad_shenavar = QStringLiteral("-");
    bool industryNull = false;
    c.namad_industry = text(companies, u"industry", &industryNull);
    // Only a null industry takes the rule's text; an empty stored value stays empty.
    if (industryNull)
        c.namad_industry = rules.nullIndustry;
    c.namad_market2 = text(companies, u"market2");
    c.mah_rep = text(companies, u"last_month_rep");
    c.fasl_rep = text(companies, u"last_season_rep");
    return c;
}

void applyCurrentCompany(const CurrentCompany &c, TmainFrm &m, const CopyRules &rules)
{
    if (rules.copySymbol)
        m.namad_name = c.namad_name;
    m.namad_type = c.namad_type;
    m.namad_TSECode = c.namad_TSECode;
    m.namad_nav = c.namad_nav;
    m.ind_rate = c.ind_rate;
    m.namad_code = c.namad_code;
    m.namad_url = c.namad_url;
    m.namad_InsCode = c.namad_InsCode;
    m.namad_shenavar = c.namad_shenavar;
    m.namad_industry = c.namad_industry;
    m.namad_market2 = c.namad_market2;
    m.mah_rep = c.mah_rep;
    m.fasl_rep = c.fasl_rep;
}

bool copyCurrentCompany(qdata::DataSet &companies, const CopyRules &rules)
{
    // Nothing in the main window or the hub changes unless there is a current record.
    if (!companies.Active() || companies.IsEmpty())
        return false;
    const CurrentCompany c = readCurrentCompany(companies, rules);
    if (rules.copySymbol && propFrm)
        propFrm->Label5->setText(c.namad_name);
    if (mainFrm)
        applyCurrentCompany(c, *mainFrm, rules);
    return true;
}

bool selectLocalCurrentCompany(const CopyRules &rules)
{
    if (!Dm)
        return false;
    qdata::DataSet &list = Dm->companyTbl;
    // The whole table, read again and out of the browser's industry link for
    // the selection; the link comes back afterwards.
    qdata::DataSet *master = list.MasterSource();
    // Declared before the filter guard, so it is destroyed after it: the filter goes off first,
    // then the master link returns.
    struct MasterBack
    {
        qdata::DataSet &list;
        qdata::DataSet *master;
        ~MasterBack()
        {
            try {
                list.SetMasterSource(master);
            } catch (...) {
                // Restoring a link runs no event.
            }
        }
    } back{list, master};
    FilterOffGuard off(list);
    // With the filter and the master link off, closing and reopening reloads every row before the
    // filter is switched back on.
    list.SetFiltered(false);
    list.SetMasterSource(nullptr);
    list.Close();
    list.Open();
    list.SetFiltered(true);
    list.First();
    if (!copyCurrentCompany(list, rules))
        return false;
    // After a local selection, the server list's filter is switched off as well.
    if (DmServer)
        DmServer->companyCTbl.SetFiltered(false);
    return true;
}

bool selectCurrentCompany(const CopyRules &rules)
{
    if (isLocalDataPath())
        return selectLocalCurrentCompany(rules);
    if (!DmServer)
        return false;
    qdata::DataSet &list = DmServer->companyCTbl;
    if (!list.Active())
        return false;
    FilterOffGuard off(list);
    // Switching the filter off and on makes it run again over the list with the key the showing
    // window gives now. First then lands on the first accepted record.
    list.SetFiltered(false);
    list.SetFiltered(true);
    list.First();
    return copyCurrentCompany(list, rules);
}

bool handOffToHub(const CopyRules &rules)
{
    if (!selectCurrentCompany(rules))
        return false;
    // The hub is shown only after a record was copied.
    qui::showModal(propFrm);
    return true;
}
