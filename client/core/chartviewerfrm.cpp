#include "client/core/chartviewerfrm.h"

#include "client/company/chartframe.h"
#include "platform/ui/charts/chart.h"
#include "platform/ui/hotspot.h"
#include "platform/ui/modal.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

TchartViewerFrm::TchartViewerFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("chartViewerFrm"));
    m_layout = chartframe::window(this);
    resize(811, 583);
    setMinimumSize(700, 500);
    HeaderPanel = chartframe::header(this, &Label1, &Label5);
    m_layout->addWidget(HeaderPanel);
    connect(Label5, &qui::HotSpot::clicked, this, &QDialog::close);
}

TchartViewerFrm::~TchartViewerFrm() = default;

qchart::Chart *TchartViewerFrm::placeCopy(const qchart::Chart &source)
{
    delete m_chart.data();
    m_chart = source.rebuiltCopy(this, false);
    m_chart->setObjectName(QStringLiteral("EnlargedChart"));
    m_layout->addWidget(m_chart, 1);
    Label1->setText(source.title());
    setWindowTitle(source.title());
    return m_chart;
}

void TchartViewerFrm::showEnlarged(const qchart::Chart &source)
{
    placeCopy(source);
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
