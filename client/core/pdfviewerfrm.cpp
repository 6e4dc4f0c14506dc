/*
 * A modal window that shows a PDF file under a title panel whose close hot spot closes it.
 * navigate loads the file into the document the view shows; on success it remembers the path and
 * scrolls to the top, and on failure it clears the path and returns false. Escape closes the
 * window as the hot spot does.
 */
#include "client/core/pdfviewerfrm.h"

#include "client/core/titlepanel.h"
#include "platform/ui/hotspot.h"

#include <QKeyEvent>
#include <QPdfDocument>
#include <QPdfView>
#include <QScrollBar>

TpdfViewerFrm::TpdfViewerFrm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                          | Qt::WindowCloseButtonHint)
    , Panel1(new TTitlePanel(this))
    , WebBrowser1(new QPdfView(this))
    , m_document(new QPdfDocument(this))
{
    setObjectName(QStringLiteral("pdfViewerFrm"));
    setWindowTitle(QStringLiteral("راهنمای نرم افزار"));
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);

    Panel1->setTitle(QStringLiteral("راهنمای نرم افزار Tessavar سهام"));
    Label5 = Panel1->addHotSpot(QStringLiteral("Label5"), QStringLiteral("بستن"));
    connect(Label5, &qui::HotSpot::clicked, this, &QDialog::close);

    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    // The pages themselves are laid out left to right; their text carries its own direction.
    WebBrowser1->setLayoutDirection(Qt::LeftToRight);
    WebBrowser1->setPageMode(QPdfView::PageMode::MultiPage);
    WebBrowser1->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    WebBrowser1->setDocument(m_document);

    layOutTitledWindow(this, Panel1, WebBrowser1);
    resize(811, 583);
}

TpdfViewerFrm::~TpdfViewerFrm() = default;

bool TpdfViewerFrm::navigate(const QString &path)
{
    if (m_document->load(path) != QPdfDocument::Error::None) {
        // A failed load clears m_file, so m_file holds a path only after a file has loaded.
        m_file.clear();
        return false;
    }
    m_file = path;
    // Each file loaded starts at the top of the first page.
    WebBrowser1->verticalScrollBar()->setValue(0);
    return true;
}

void TpdfViewerFrm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Accepted so the key goes no further than this window.
        event->accept();
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}
