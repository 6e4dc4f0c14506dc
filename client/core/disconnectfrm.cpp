/*
 * Builds a fixed-size modal dialog, without layouts, that reports a lost server connection. It
 * offers reconnect (accept) or quit (reject), has no close box, and ignores Esc. It centres itself
 * on the primary screen each time it is shown.
 */
#include "client/core/disconnectfrm.h"

#include "client/core/coretexts.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

// CustomizeWindowHint with only WindowTitleHint gives a title bar with no close or other system
// buttons.
TdisconnectFrm::TdisconnectFrm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , Label1(new QLabel(this))
    , Label2(new QLabel(this))
    , Button1(new QPushButton(this))
    , Button2(new QPushButton(this))
{
    setObjectName(QStringLiteral("disconnectFrm"));
    setWindowTitle(CoreTexts::DisconnectCaption);
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(400, 129);
    setModal(true);

    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setText(CoreTexts::DisconnectLine1);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    QPalette red = Label1->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label1->setPalette(red);
    // Absolute geometry with no layout; these positions assume the fixed 400 by 129 size set
    // above.
    Label1->setGeometry(12, 10, 376, 20);

    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setText(CoreTexts::DisconnectLine2);
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignTop | Qt::AlignRight);
    Label2->setGeometry(12, 36, 376, 44);

    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setText(CoreTexts::DisconnectReconnect);
    Button1->setDefault(true);
    Button1->setAutoDefault(true);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setText(CoreTexts::DisconnectQuit);
    Button2->setAutoDefault(false);
    // Right to left: the reconnect button stands on the right.
    Button1->setGeometry(400 - 12 - 120 - 60, 90, 120, 28);
    Button2->setGeometry(12 + 60, 90, 120, 28);

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TdisconnectFrm::showEvent(QShowEvent *event)
{
    // Centred on the desktop, not on the window that was active.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    // Focus on the default reconnect button means Enter reconnects.
    Button1->setFocus();
    QDialog::showEvent(event);
}

void TdisconnectFrm::keyPressEvent(QKeyEvent *event)
{
    // Esc is accepted and dropped instead of reaching QDialog, which would reject; only the quit
    // button rejects.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
