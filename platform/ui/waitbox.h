#pragma once

#include <QString>
#include <QtGlobal>

class QWidget;

namespace qui {

// The window of the open wait box, nullptr when none. The main window's
// `activeHandle` reads this slot; the program-wide handler closes it.
QWidget *activeHandle();
void setActiveHandle(QWidget *window);

// Closes the window in the active-handle slot, if any, and empties the slot.
void closeActiveWaitBox();

// Off: every box draws its text afresh instead of copying the drawing a box
// with the same text and look made before (for comparisons).
void setWaitBoxDrawingKept(bool kept);
// The drawings of box texts made so far (a copied one is not made again).
quint64 waitBoxDrawingsMade();
// The times a box showed a kept drawing of its text.
quint64 waitBoxDrawingsCopied();

// Off: every box makes its own window and drops it when it goes, instead of
// showing again the hidden window of an earlier box that is, and would be
// placed, as a new one (for comparisons); windows kept before stay for later.
void setWaitBoxWindowsKept(bool kept);
// Drops the windows kept so far.
void dropKeptWaitBoxWindows();
// The times a box showed the kept window of an earlier box.
quint64 waitBoxWindowsReused();

// The wait box: a modeless dialog window without icon, buttons or close box that
// shows a text while a long load blocks the program; Esc does not close it. It is on screen as soon as the
// constructor returns and goes away with the guard, on success and on failure. A window that went with
// its box unchanged is kept hidden and shown by the next box with the same text over the same window
// where nothing it is placed from has changed; a window handed out by window() is never kept.
class WaitBox
{
public:
    enum class Slot { Record, DontRecord };

    explicit WaitBox(const QString &text = defaultText(), Slot slot = Slot::Record);
    ~WaitBox();
    Q_DISABLE_COPY_MOVE(WaitBox)

    // "در حال دریافت اطلاعات، لطفا اندکی صبر کنید." with ten trailing blanks.
    static QString defaultText();

    QWidget *window() const;

    // Closes the box now; the destructor then has nothing left to do.
    void release();

private:
    class Private;
    Private *d;
};

} // namespace qui
