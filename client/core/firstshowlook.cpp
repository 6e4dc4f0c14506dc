/*
 * Holds style-sheet and font settings for controls until apply() runs, then sets them in order;
 * after that each one is set at once.
 */
#include "client/core/firstshowlook.h"

#include <utility>

void FirstShowLook::setStyleSheet(QWidget *control, const QString &sheet)
{
    keep(control, [sheet](QWidget *w) { w->setStyleSheet(sheet); });
}

void FirstShowLook::setFont(QWidget *control, const QFont &font)
{
    keep(control, [font](QWidget *w) { w->setFont(font); });
}

void FirstShowLook::keep(QWidget *control, std::function<void(QWidget *)> set)
{
    if (m_applied) {
        set(control);
        return;
    }
    m_pending.push_back({control, std::move(set)});
}

void FirstShowLook::apply()
{
    if (m_applied)
        return;
    // Set before the loop, so a setter that itself calls setStyleSheet or setFont applies at once
    // instead of adding to the list.
    m_applied = true;
    const std::vector<Setting> pending = std::move(m_pending);
    m_pending.clear();
    for (const Setting &s : pending) {
        // Controls deleted since they were kept read as null and are skipped.
        if (s.control)
            s.set(s.control);
    }
}
