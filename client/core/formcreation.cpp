/*
 * Creates every window and data module in a fixed order from one table, keeps each in a list of
 * guarded pointers, and deletes them in reverse. Each creator assigns the matching global pointer,
 * so later entries can use earlier ones: most windows are parented to mainFrm, which comes first,
 * and fontFrm's creator hooks the notice into startFrm. createForms reports progress through a
 * callback from moreChatFrm onward; destroyForms deletes what is still alive and clears the
 * globals.
 */
#include "client/core/formcreation.h"

#include "client/company/canslimfrm.h"
#include "client/company/charttypefrm.h"
#include "client/company/comdifffrm.h"
#include "client/company/companiesfrm.h"
#include "client/company/companyinfo3frm.h"
#include "client/company/financeratiofrm.h"
#include "client/company/forushfrm.h"
#include "client/company/insindfrm.h"
#include "client/company/majmafrm.h"
#include "client/company/navfrm.h"
#include "client/company/oneviewfrm.h"
#include "client/company/propfrm.h"
#include "client/company/tsechartfrm.h"
#include "client/company/ttmfrm.h"
#include "client/company/ttmpricefrm.h"
#include "client/core/aboutfrm.h"
#include "client/core/chatfrm.h"
#include "client/core/chartviewerfrm.h"
#include "client/core/colorsfrm.h"
#include "client/core/disconnectfrm.h"
#include "client/core/dm.h"
#include "client/core/dmserver.h"
#include "client/core/fontfrm.h"
#include "client/core/forms.h"
#include "client/core/imgviewerfrm.h"
#include "client/core/mainfrm.h"
#include "client/core/morechatfrm.h"
#include "client/core/msgfrm.h"
#include "client/core/pdfviewerfrm.h"
#include "client/core/profilefrm.h"
#include "client/core/rules2frm.h"
#include "client/core/startfrm.h"
#include "client/core/updatesfrm.h"
#include "client/core/verifyfrm.h"
#include "client/screening/myquarvelfrm.h"
#include "client/screening/myrepchangesfrm.h"
#include "client/screening/quarvelfrm.h"
#include "client/screening/quarvelhistoryfrm.h"
#include "client/screening/repchangesfrm.h"

#include <QObject>
#include <QPointer>

#include <vector>

namespace {

// One window or data module: its creator, or nullptr while the program does
// not have it yet. Adding a window: put its creator in its line (and its
// header among the includes above).
struct FormEntry
{
    // Used only to find the entry where progress counting starts.
    const char *name;
    // Sets the global and returns the object kept in created(); a null creator is skipped, but its
    // entry still counts toward progress.
    QObject *(*create)();
};

// Order matters: mainFrm must precede every window built with mainFrm as parent, and startFrm must
// precede fontFrm so the hook can be set.
const FormEntry kForms[] = {
    {"mainFrm", [] () -> QObject * {
         mainFrm = new TmainFrm;
         // The global is already set when FormCreate runs.
         mainFrm->FormCreate();
         return mainFrm;
     }},
    {"com_DiffFrm", [] () -> QObject * { return com_DiffFrm = new Tcom_DiffFrm(mainFrm); }},
    {"myRepChangesFrm", [] () -> QObject * { return myRepChangesFrm = new TmyRepChangesFrm(mainFrm); }},
    {"oneViewFrm", [] () -> QObject * { return oneViewFrm = new ToneViewFrm(mainFrm); }},
    {"majmaFrm", [] () -> QObject * { return majmaFrm = new TmajmaFrm(mainFrm); }},
    {"disconnectFrm", [] () -> QObject * { return disconnectFrm = new TdisconnectFrm(mainFrm); }},
    {"InsIndFrm", [] () -> QObject * { return InsIndFrm = new TInsIndFrm(mainFrm); }},
    {"propFrm", [] () -> QObject * { return propFrm = new TpropFrm(mainFrm); }},
    {"canslimFrm", [] () -> QObject * { return canslimFrm = new TcanslimFrm(mainFrm); }},
    {"pdfViewerFrm", [] () -> QObject * { return pdfViewerFrm = new TpdfViewerFrm(mainFrm); }},
    {"chartViewerFrm", [] () -> QObject * { return chartViewerFrm = new TchartViewerFrm(mainFrm); }},
    {"msgFrm", [] () -> QObject * { return msgFrm = new TmsgFrm(mainFrm); }},
    {"chatFrm", [] () -> QObject * { return chatFrm = new TchatFrm(mainFrm); }},
    {"moreChatFrm", [] () -> QObject * { return moreChatFrm = new TmoreChatFrm(mainFrm); }}, // the splash counts from here on
    {"repChangesFrm", [] () -> QObject * { return repChangesFrm = new TrepChangesFrm(mainFrm); }},
    // A window of its own, so that the About window, modal to the main
    // window, does not block it.
    {"imgViewerFrm", [] () -> QObject * { return imgViewerFrm = new TimgViewerFrm; }},
    {"verifyFrm", [] () -> QObject * { return verifyFrm = new TverifyFrm(mainFrm); }},
    {"Dm", [] () -> QObject * {
         Dm = new TDm;
         // As with mainFrm, Dm is assigned before its creation handler runs.
         Dm->DataModuleCreate();
         return Dm;
     }},
    {"forushFrm", [] () -> QObject * { return forushFrm = new TforushFrm(mainFrm); }},
    {"companiesFrm", [] () -> QObject * { return companiesFrm = new TcompaniesFrm(mainFrm); }},
    {"QuarvelFrm", [] () -> QObject * { return QuarvelFrm = new TQuarvelFrm(mainFrm); }},
    {"myQuarvelFrm", [] () -> QObject * { return myQuarvelFrm = new TmyQuarvelFrm(mainFrm); }},
    {"startFrm", [] () -> QObject * { return startFrm = new TstartFrm(mainFrm); }},
    // Its creation runs the host fail-over, which writes the main window's
    // status bar: after the main window.
    {"DmServer", [] () -> QObject * {
         DmServer = new TDmServer;
         DmServer->DataModuleCreate();
         return DmServer;
     }},
    {"ttmFrm", [] () -> QObject * { return ttmFrm = new TttmFrm(mainFrm); }},
    {"aboutFrm", [] () -> QObject * { return aboutFrm = new TaboutFrm(mainFrm); }},
    {"tseChartFrm", [] () -> QObject * { return tseChartFrm = new TtseChartFrm(mainFrm); }},
    {"NAVFrm", [] () -> QObject * { return NAVFrm = new TNAVFrm(mainFrm); }},
    {"TtmPriceFrm", [] () -> QObject * { return TtmPriceFrm = new TTtmPriceFrm(mainFrm); }},
    {"chartTypeFrm", [] () -> QObject * { return chartTypeFrm = new TchartTypeFrm(mainFrm); }},
    {"rules2Frm", [] () -> QObject * { return rules2Frm = new Trules2Frm(mainFrm); }},
    // The language checks of the start window and the lists show it.
    {"fontFrm", [] () -> QObject * {
         fontFrm = new TfontFrm(mainFrm);
         // startFrm comes earlier in the table; the check only guards a null global, in which case
         // the hook stays unset.
         if (startFrm)
             startFrm->showFontsWindow = showFontsNotice;
         return fontFrm;
     }},
    {"updatesFrm", [] () -> QObject * { return updatesFrm = new TupdatesFrm(mainFrm); }},
    {"quarvelHistoryFrm", [] () -> QObject * { return quarvelHistoryFrm = new TquarvelHistoryFrm(mainFrm); }},
    {"profileFrm", [] () -> QObject * { return profileFrm = new TprofileFrm(mainFrm); }},
    {"companyInfo3Frm", [] () -> QObject * { return companyInfo3Frm = new TcompanyInfo3Frm(mainFrm); }},
    {"colorsFrm", [] () -> QObject * { return colorsFrm = new TcolorsFrm(mainFrm); }},
    {"financeRatioFrm", [] () -> QObject * { return financeRatioFrm = new TfinanceRatioFrm(mainFrm); }},
};

// Must equal one entry's name exactly; otherwise count stays at -1 and progress is never called.
constexpr const char *kFirstCounted = "moreChatFrm";

// A function-local static, built on first use; its guarded pointers turn null when an object is
// deleted elsewhere, for example with its parent.
std::vector<QPointer<QObject>> &created()
{
    static std::vector<QPointer<QObject>> objects;
    return objects;
}

} // namespace

void createForms(const std::function<void(int count)> &progress)
{
    const int total = int(std::size(kForms));
    // -1 means not counting yet.
    int count = -1;
    for (int i = 0; i < total; ++i) {
        const FormEntry &entry = kForms[i];
        if (entry.create)
            created().emplace_back(entry.create());
        // With the table as listed, moreChatFrm is at index 13 of 38, so progress runs for indices
        // 13 to 36 with counts 0 to 23.
        if (count < 0 && qstrcmp(entry.name, kFirstCounted) == 0)
            count = 0;
        // The last entry reports nothing, so the final count is one less than the number of
        // counted entries.
        if (count >= 0 && i < total - 1) {
            // An empty std::function is allowed; counting still advances.
            if (progress)
                progress(count);
            ++count;
        }
    }
}

void destroyForms()
{
    auto &objects = created();
    // Reverse order; a window deleted with its owner is skipped.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        QObject *object = it->data();
        if (!object)
            continue;
        // The complete object's address, taken while the object still exists, because nothing may
        // touch it after the delete.
        const void *whole = dynamic_cast<const void *>(object);
        delete object;
        clearFormVariable(whole);
    }
    // Emptied so that a later createForms starts with a fresh list.
    objects.clear();
    resetFormVariables();
}
