#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

// The program's message boxes. Every box goes through this module so that
// tests can read its text and answer it through the hook instead of a window.
// Texts are always shown as plain text, right to left.
namespace qui {

enum class MessageKind {
    Error,        // error icon, OK
    Information,  // information icon, OK
    Warning,      // warning icon, OK
    Plain,        // no icon, OK
    Notice,       // a server notice: no icon, no buttons, closed with its close box
    NoButtons,    // error icon, no buttons, closed with its close box
    YesNo,        // warning icon, Yes and No
};

// Receives every box instead of showing it; returns the button that answers it
// (Yes or No for YesNo; ignored for the others).
using MessageHook = std::function<QMessageBox::StandardButton(MessageKind kind, const QString &caption, const QString &text)>;

// An empty hook shows real windows again.
void setMessageHook(MessageHook hook);
bool hasMessageHook();

// Each shows its box modally over the active window; an empty caption takes the
// kind's default caption.
void showError(const QString &text, const QString &caption = {});
void showInformation(const QString &text, const QString &caption = {});
void showWarning(const QString &text, const QString &caption = {});
void showMessage(const QString &text, const QString &caption = {});
void showNotice(const QString &text, const QString &caption = {});
void showNoButtons(const QString &text, const QString &caption = {});
bool askYesNo(const QString &text, const QString &caption = {});
// An information box whose only button is OK; true when it was answered with
// OK, false when it was closed another way (close box, Esc). A hook answers
// with QMessageBox::Ok for OK.
bool confirmInformation(const QString &text, const QString &caption = {});

// The window a kind is shown in, not yet shown; the caller owns it.
QDialog *createMessageDialog(MessageKind kind, const QString &caption, const QString &text, QWidget *parent = nullptr);

QString defaultCaption(MessageKind kind);

} // namespace qui
