#pragma once

#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

// What a window made at start sets on its controls only when it is first
// shown: style sheets, under which every control is polished through Qt's
// style sheet style (it reads each ancestor's sheet and matches its rules),
// and fonts of sizes nothing shown before uses (each new size makes a font
// engine, with a fontconfig match, in the GUI thread). Nothing outside the
// window reads them. The window's setVisible() calls apply() before Qt
// polishes and lays the window out, so its first frame is the one that
// setting them at once would give.
class FirstShowLook final
{
public:
    // Once applied, these set at once.
    void setStyleSheet(QWidget *control, const QString &sheet);
    void setFont(QWidget *control, const QFont &font);

    // Sets what was kept, in the order it was given; later calls do nothing.
    void apply();
    bool applied() const { return m_applied; }

private:
    void keep(QWidget *control, std::function<void(QWidget *)> set);

    struct Setting
    {
        QPointer<QWidget> control;
        std::function<void(QWidget *)> set;
    };
    std::vector<Setting> m_pending;
    bool m_applied = false;
};
