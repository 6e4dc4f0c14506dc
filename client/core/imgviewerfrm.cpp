/*
 * Builds a picture window that does not block the other windows. A title panel with a close hot
 * spot sits above a framed picture, which the help artwork's intro painter draws. The frame's
 * style sheet goes to m_look, and setVisible applies it before each show. showBeside shows the
 * window only when it is hidden, then raises and focuses it. Escape closes it.
 */
#include "client/core/imgviewerfrm.h"

#include "client/core/helpartwork.h"
#include "client/core/picturewidget.h"
#include "client/core/titlepanel.h"
#include "platform/ui/hotspot.h"

#include <QFrame>
#include <QKeyEvent>
#include <QVBoxLayout>

TimgViewerFrm::TimgViewerFrm(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                          | Qt::WindowCloseButtonHint)
    , Panel1(new TTitlePanel(this))
    , Panel2(new QFrame(this))
{
    setObjectName(QStringLiteral("imgViewerFrm"));
    setWindowTitle(QStringLiteral("تصویر معرفی نرم افزار"));
    setLayoutDirection(Qt::RightToLeft);
    setModal(false);

    Panel1->setTitle(QStringLiteral("Tessavar سهام در یک نگاه"));
    Label5 = Panel1->addHotSpot(QStringLiteral("Label5"), QStringLiteral("بستن"));
    connect(Label5, &qui::HotSpot::clicked, this, &QDialog::close);

    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::Box);
    Panel2->setLineWidth(3);
    m_look.setStyleSheet(Panel2, QStringLiteral("#Panel2 { border: 3px solid #F3C901; background: #0B1F36; }"));
    auto *inner = new QVBoxLayout(Panel2);
    // The 3-pixel margins keep the picture inside the 3-pixel border that the sheet draws.
    inner->setContentsMargins(3, 3, 3, 3);
    Image1 = new TPictureWidget(HelpArtwork::introPictureSize(), HelpArtwork::paintIntroPicture, Panel2);
    Image1->setObjectName(QStringLiteral("Image1"));
    inner->addWidget(Image1);

    layOutTitledWindow(this, Panel1, Panel2);
    resize(1085, 846);
}

void TimgViewerFrm::setVisible(bool visible)
{
    if (visible)
        m_look.apply();
    QDialog::setVisible(visible);
}

void TimgViewerFrm::showBeside()
{
    if (!isVisible())
        show();
    raise();
    activateWindow();
}

void TimgViewerFrm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // The key is accepted and the method returns, so the base class does not handle Escape a
        // second time.
        event->accept();
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}
