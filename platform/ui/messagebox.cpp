/*
 * Builds and shows the program's message windows through one show path, which first consults a
 * process-wide hook. Each public function picks a MessageKind, and show() fills in the kind's
 * default caption. When a hook is set, show() returns the hook's answer without creating a window.
 * Otherwise createMessageDialog builds either a QMessageBox or a buttonless QDialog, parented to
 * ownerWindow(); show() runs it modally and maps the result to a standard button.
 * confirmInformation follows the same path but adds a hidden Cancel button before running the box.
 */
#include "platform/ui/messagebox.h"

#include "platform/ui/application.h"
#include "platform/ui/waitbox.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QAbstractButton>
#include <QPushButton>
#include <QStyle>

#include <memory>

namespace qui {

namespace {

MessageHook &hook()
{
    // A function-local static, so the hook exists on first use and is shared by every caller.
    static MessageHook h;
    return h;
}

// Texts use "\r\n" line breaks as the system writes them; a window shows "\n".
QString displayText(const QString &text)
{
    QString t = text;
    // CRLF must be replaced before lone CRs; the other order would turn "a\r\nb" into two line
    // breaks.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

QMessageBox::Icon iconOf(MessageKind kind)
{
    // Plain and Notice get no icon. NoButtons shares the error icon, which buttonlessDialog draws
    // itself because that dialog is not a QMessageBox.
    switch (kind) {
    case MessageKind::Error:
    case MessageKind::NoButtons:
        return QMessageBox::Critical;
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Warning:
    case MessageKind::YesNo:
        return QMessageBox::Warning;
    case MessageKind::Plain:
    case MessageKind::Notice:
        break;
    }
    return QMessageBox::NoIcon;
}

// A dialog with an optional icon and a text, without buttons.
QDialog *buttonlessDialog(MessageKind kind, const QString &caption, const QString &text, QWidget *parent)
{
    // With no buttons, the window closes only through its close box or Esc, and exec() then
    // reports Rejected.
    auto *dialog = new QDialog(parent);
    dialog->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    dialog->setWindowTitle(caption);
    dialog->setLayoutDirection(Qt::RightToLeft);
    auto *layout = new QHBoxLayout(dialog);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(14);
    // Only NoButtons gets an icon; Notice shows the text alone.
    if (kind == MessageKind::NoButtons) {
        auto *icon = new QLabel(dialog);
        icon->setObjectName(QStringLiteral("iconLabel"));
        const int side = dialog->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, dialog);
        icon->setPixmap(dialog->style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, dialog).pixmap(side, side));
        icon->setAlignment(Qt::AlignTop);
        layout->addWidget(icon);
    }
    auto *label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("textLabel"));
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setText(displayText(text));
    // Without word wrap, the window widens to fit its longest line instead of breaking it.
    label->setWordWrap(false);
    layout->addWidget(label, 1);
    return dialog;
}

QWidget *ownerWindow()
{
    // Centred over the active window; never owned by a wait box, which may go first.
    QWidget *parent = QApplication::activeWindow();
    if (parent && parent == activeHandle())
        parent = parent->parentWidget();
    return parent;
}

QMessageBox::StandardButton show(MessageKind kind, const QString &caption, const QString &text)
{
    const QString title = caption.isEmpty() ? defaultCaption(kind) : caption;
    // A set hook answers in place of any window, so no dialog is created, and the hook receives
    // the caption with the default already filled in.
    if (hook())
        return hook()(kind, title, text);
    // The unique_ptr deletes the dialog once exec() returns, whichever kind it is.
    std::unique_ptr<QDialog> dialog(createMessageDialog(kind, title, text, ownerWindow()));
    const int result = dialog->exec();
    // For a QMessageBox the clicked button decides, so Esc on a Yes/No box yields No through its
    // escape button. A buttonless dialog gives Ok only when accepted, otherwise NoButton.
    if (auto *box = qobject_cast<QMessageBox *>(dialog.get()))
        return box->standardButton(box->clickedButton());
    return result == QDialog::Accepted ? QMessageBox::Ok : QMessageBox::NoButton;
}

} // namespace

void setMessageHook(MessageHook h)
{
    hook() = std::move(h);
}

bool hasMessageHook()
{
    return static_cast<bool>(hook());
}

QString defaultCaption(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Error:
        return QStringLiteral("خطا");
    case MessageKind::Information:
        return QStringLiteral("اطلاعات");
    case MessageKind::Warning:
        return QStringLiteral("هشدار");
    case MessageKind::YesNo:
        return QStringLiteral("تایید");
    case MessageKind::Plain:
    case MessageKind::Notice:
    case MessageKind::NoButtons:
        break;
    }
    // Plain, Notice and NoButtons fall back to the application title.
    return Application::title();
}

QDialog *createMessageDialog(MessageKind kind, const QString &caption, const QString &text, QWidget *parent)
{
    // Notice and NoButtons come back as plain QDialogs, so callers cannot assume a QMessageBox.
    if (kind == MessageKind::Notice || kind == MessageKind::NoButtons)
        return buttonlessDialog(kind, caption, text, parent);

    auto *box = new QMessageBox(parent);
    box->setWindowTitle(caption);
    box->setLayoutDirection(Qt::RightToLeft);
    box->setTextFormat(Qt::PlainText);
    box->setText(displayText(text));
    box->setIcon(iconOf(kind));
    if (kind == MessageKind::YesNo) {
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Enter answers Yes; Esc or the close box answers No.
        box->setDefaultButton(QMessageBox::Yes);
        box->setEscapeButton(QMessageBox::No);
    } else {
        box->setStandardButtons(QMessageBox::Ok);
    }
    return box;
}

void showError(const QString &text, const QString &caption)
{
    show(MessageKind::Error, caption, text);
}

void showInformation(const QString &text, const QString &caption)
{
    show(MessageKind::Information, caption, text);
}

void showWarning(const QString &text, const QString &caption)
{
    show(MessageKind::Warning, caption, text);
}

void showMessage(const QString &text, const QString &caption)
{
    show(MessageKind::Plain, caption, text);
}

void showNotice(const QString &text, const QString &caption)
{
    show(MessageKind::Notice, caption, text);
}

void showNoButtons(const QString &text, const QString &caption)
{
    show(MessageKind::NoButtons, caption, text);
}

bool askYesNo(const QString &text, const QString &caption)
{
    // Any hook answer other than Yes, NoButton included, counts as No.
    return show(MessageKind::YesNo, caption, text) == QMessageBox::Yes;
}

bool confirmInformation(const QString &text, const QString &caption)
{
    const QString title = caption.isEmpty() ? defaultCaption(MessageKind::Information) : caption;
    if (hook())
        return hook()(MessageKind::Information, title, text) == QMessageBox::Ok;
    std::unique_ptr<QDialog> dialog(createMessageDialog(MessageKind::Information, title, text, ownerWindow()));
    // The static_cast holds because the Information kind always builds a QMessageBox.
    auto *box = static_cast<QMessageBox *>(dialog.get());
    // A box with one button treats Esc and the close box as that button; a
    // hidden Cancel button takes them instead.
    QAbstractButton *escape = box->addButton(QMessageBox::Cancel);
    escape->hide();
    box->setEscapeButton(escape);
    box->exec();
    // Any other way of closing, including the hidden Cancel, leaves a different clicked button, so
    // the result is false.
    return box->clickedButton() == box->button(QMessageBox::Ok);
}

} // namespace qui
