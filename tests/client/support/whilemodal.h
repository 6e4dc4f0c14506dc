#pragma once

#include <functional>

class QWidget;

// Runs `open`, which shows `window` modally and waits for it. Once the window
// is showing and `ready` (when given) says its show is over, runs `steps`,
// then closes the window unless the steps did. Returns whether the steps ran.
bool whileModal(QWidget *window, const std::function<void()> &open, const std::function<void()> &steps,
                const std::function<bool()> &ready = {});

// The usual `ready`: the window is up as a modal window and no wait box is
// showing.
bool settledModal(const QWidget *window);
