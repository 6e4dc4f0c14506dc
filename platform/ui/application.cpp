/*
 * Defines the program's QApplication subclass. Font setup starts before Qt's constructor runs, and
 * its workers are awaited on destruction. Exceptions that escape event delivery go to a handler
 * that can be set; the handler and the title live in function-local statics, so both can be set
 * before the application object exists.
 */
#include "platform/ui/application.h"

#include "platform/ui/fontsetup.h"
#include "platform/ui/waitbox.h"

#include <exception>

namespace qui {

namespace {

Application::ExceptionHandler &handler()
{
    static Application::ExceptionHandler h;
    return h;
}

QString &programTitle()
{
    static QString t;
    return t;
}

// Qt's own set-up comes first in the constructor; the font configuration
// loads beside it.
int &withFontSetupStarted(int &argc)
{
    // Runs in the base-class initializer, before QApplication's constructor. argc is passed back
    // by reference because QApplication keeps that reference.
    startFontSetup();
    return argc;
}

} // namespace

void Application::setTitle(const QString &title)
{
    programTitle() = title;
}

QString Application::title()
{
    return programTitle();
}

Application::Application(int &argc, char **argv) : QApplication(withFontSetupStarted(argc), argv)
{
}

Application::~Application()
{
    awaitFontWorkers();
}

void Application::setExceptionHandler(ExceptionHandler h)
{
    handler() = std::move(h);
}

void Application::handleException(const QString &message)
{
    if (!handler()) {
        qWarning("unhandled exception: %s", qUtf8Printable(message));
        closeActiveWaitBox();
        return;
    }
    // An exception thrown by the handler is caught and logged here, so nothing escapes back into
    // the event loop.
    try {
        handler()(message);
    } catch (const std::exception &e) {
        qWarning("exception in the exception handler: %s", e.what());
    } catch (...) {
        qWarning("exception in the exception handler");
    }
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        handleException(QString::fromUtf8(e.what()));
    } catch (...) {
        handleException(QStringLiteral("Unknown exception"));
    }
    // After an exception the event counts as not handled.
    return false;
}

} // namespace qui
