/*
 * A fixed-size, modal, right-to-left dialog filled by one notes picture, drawn by HelpArtwork,
 * with a clickable hot spot placed over the rectangle HelpArtwork gives for closing; clicking that
 * spot or pressing Escape closes the dialog.
 */
#include "client/core/rules2frm.h"

#include "client/core/helpartwork.h"
#include "client/core/picturewidget.h"
#include "platform/ui/hotspot.h"

#include <QKeyEvent>

Trules2Frm::Trules2Frm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("rules2Frm"));
    setWindowTitle(QStringLiteral("تذکرات مهم"));
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);
    setFixedSize(1200, 686);

    // The picture widget takes the dialog's size, so setFixedSize must run before it is made.
    Image1 = new TPictureWidget(size(), HelpArtwork::paintNotesPicture, this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(rect());

    Label12 = new qui::HotSpot(this);
    Label12->setObjectName(QStringLiteral("Label12"));
    Label12->setGeometry(HelpArtwork::notesCloseRect());
    connect(Label12, &qui::HotSpot::clicked, this, &QDialog::close);
}

void Trules2Frm::keyPressEvent(QKeyEvent *event)
{
    // Escape is taken here and goes through close(), so it never reaches QDialog's own Escape
    // handling; every other key does.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}
