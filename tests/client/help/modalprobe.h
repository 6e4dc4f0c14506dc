#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

// Runs `open`, which shows `window` modally and waits for it; once the window
// is showing, runs `whileOpen` and then closes the window (when `whileOpen`
// has not). Returns whether the window was shown at all.
inline bool whileModal(QWidget *window, const std::function<void()> &open, const std::function<void()> &whileOpen)
{
    bool shown = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (shown || !window->isVisible())
            return;
        shown = true;
        poll.stop();
        whileOpen();
        if (window->isVisible())
            window->close();
    });
    poll.start();
    open();
    poll.stop();
    return shown;
}
