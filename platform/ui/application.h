#pragma once

#include <QApplication>

#include <functional>

namespace qui {

// The program's application object. An exception that escapes an event
// handler (a click, a timer, a paint) is caught here and passed with its
// message to the program-wide handler; the event loop then goes on.
class Application final : public QApplication
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Application)

public:
    using ExceptionHandler = std::function<void(const QString &message)>;

    explicit Application(int &argc, char **argv);
    ~Application() override;

    // Without a handler the message goes to the log and the wait box closes.
    static void setExceptionHandler(ExceptionHandler handler);

    // Routes a message the same way, for failures caught elsewhere.
    static void handleException(const QString &message);

    // The program's title: the caption of message boxes without one of their
    // own and of the wait box. Kept apart from Qt's display name, which X11
    // and Wayland append to every window's caption. Empty until set.
    static void setTitle(const QString &title);
    static QString title();

    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace qui
