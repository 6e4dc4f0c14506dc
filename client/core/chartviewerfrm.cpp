/*
 * Shows an enlarged copy of one chart in a dialog under a title panel. placeCopy deletes any
 * earlier copy, builds the new copy inside the chart area's layout, and copies the source's title
 * to both the panel and the window. showEnlarged adds maximising and a modal show.
 */
#include "client/core/chartviewerfrm.h"

#include "client/core/titlepanel.h"
#include "platform/ui/charts/chart.h"
#include "platform/ui/hotspot.h"
#include "platform/ui/modal.h"

#include <QKeyEvent>
#include <QVBoxLayout>

TchartViewerFrm::TchartViewerFrm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                          | Qt::WindowCloseButtonHint)
    , Panel1(new TTitlePanel(this))
    , m_chartArea(new QWidget(this))
    , m_chartLayout(new QVBoxLayout(m_chartArea))
{
    setObjectName(QStringLiteral("chartViewerFrm"));
    setLayoutDirection(Qt::RightToLeft);
    Label5 = Panel1->addHotSpot(QStringLiteral("Label5"), QStringLiteral("بستن"));
    connect(Label5, &qui::HotSpot::clicked, this, &QDialog::close);
    m_chartArea->setObjectName(QStringLiteral("ChartArea"));
    m_chartLayout->setContentsMargins(0, 0, 0, 0);
    layOutTitledWindow(this, Panel1, m_chartArea);
    resize(811, 583);
}

TchartViewerFrm::~TchartViewerFrm() = default;

qchart::Chart *TchartViewerFrm::placeCopy(const qchart::Chart &source)
{
    // Deleting a null pointer does nothing, so this passes on the first placement or when the copy
    // was already destroyed.
    delete m_chart.data();
    m_chart = source.rebuiltCopy(m_chartArea, false);
    m_chart->setObjectName(QStringLiteral("EnlargedChart"));
    // Stretch 1 lets the copy take the whole height of the area.
    m_chartLayout->addWidget(m_chart, 1);
    Panel1->setTitle(source.title());
    setWindowTitle(source.title());
    return m_chart;
}

void TchartViewerFrm::showEnlarged(const qchart::Chart &source)
{
    placeCopy(source);
    // Keeps the other state flags and adds maximised.
    setWindowState(windowState() | Qt::WindowMaximized);
    qui::showModal(this);
}

void TchartViewerFrm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}
