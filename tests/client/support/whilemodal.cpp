/*
 * whileModal polls every 10 ms from inside the modal loop that open() runs. The first tick that
 * finds the window showing and ready runs the steps once, then closes the window so that open()
 * returns.
 */
#include "whilemodal.h"

#include "platform/ui/waitbox.h"

#include <QTimer>
#include <QWidget>

bool whileModal(QWidget *window, const std::function<void()> &open, const std::function<void()> &steps,
                const std::function<bool()> &ready)
{
    bool ran = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (ran || !window->isVisible() || (ready && !ready()))
            return;
        ran = true;
        // The timer is stopped before the steps, which may spin their own event loops.
        poll.stop();
        steps();
        if (window->isVisible())
            window->close();
    });
    poll.start();
    open();
    poll.stop();
    return ran;
}

bool settledModal(const QWidget *window)
{
    return window->isVisible() && window->isModal() && !qui::activeHandle();
}
