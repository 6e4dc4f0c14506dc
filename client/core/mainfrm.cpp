#include "client/core/mainfrm.h"

TmainFrm::TmainFrm(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainFrm"));
}

TmainFrm::~TmainFrm() = default;

void TmainFrm::setServerPanelText(const QString &text)
{
    m_serverPanelText = text;
}

void TmainFrm::markDirectWritesUnavailable()
{
    m_directWritesUnavailable = true;
}
