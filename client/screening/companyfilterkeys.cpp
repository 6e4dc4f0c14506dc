/*
 * Keeps one callback pair per window slot and answers the company filter by asking the slots in
 * enum order. The first window that reports itself showing supplies the key, and its slot fixes
 * the test. The hub's slot is answered from propFrm and mainFrm directly; its registry entry is
 * never read.
 */
#include "client/screening/companyfilterkeys.h"

#include "client/company/propfrm.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"

#include <array>

namespace companyfilter {

namespace {

struct Registration
{
    ShowingFn isShowing;
    KeyFn key;
};

constexpr int kFirst = int(FilterKeyWindow::CompanyBrowser);
constexpr int kLast = int(FilterKeyWindow::WatchList);

// Indexed by the enum value, so slot 0 stays empty because the order starts at 1. The
// function-local static is built on first use.
std::array<Registration, kLast + 1> &registry()
{
    static std::array<Registration, kLast + 1> slots;
    return slots;
}

bool hubShowing()
{
    return propFrm && propFrm->isVisible();
}

QString currentSymbol()
{
    return mainFrm ? mainFrm->namad_name : QString();
}

} // namespace

void registerFilterKey(FilterKeyWindow order, ShowingFn isShowing, KeyFn key)
{
    registry()[size_t(order)] = {std::move(isShowing), std::move(key)};
}

void unregisterFilterKey(FilterKeyWindow order)
{
    registry()[size_t(order)] = {};
}

void clearFilterKeys()
{
    for (Registration &r : registry())
        r = {};
}

bool acceptsSymbol(const QString &namad)
{
    for (int i = kFirst; i <= kLast; ++i) {
        const auto order = FilterKeyWindow(i);
        bool showing = false;
        QString key;
        if (order == FilterKeyWindow::Hub) {
            showing = hubShowing();
            if (showing)
                key = currentSymbol();
        } else {
            const Registration &r = registry()[size_t(i)];
            // A slot counts only when both callbacks are set; an empty or cleared slot is skipped.
            showing = r.isShowing && r.key && r.isShowing();
            if (showing)
                key = r.key();
        }
        if (!showing)
            continue;
        if (order == FilterKeyWindow::CompanyBrowser)
            return !key.isEmpty() && namad.contains(key, Qt::CaseSensitive);
        return namad == key;
    }
    return true;
}

} // namespace companyfilter
