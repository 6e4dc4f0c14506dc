#include "client/screening/quarvelhistoryfrm.h"

#include <QCheckBox>

TquarvelHistoryFrm::TquarvelHistoryFrm(QWidget *parent)
    : QDialog(parent)
    , CheckBox5(new QCheckBox(this))
{
    setObjectName(QStringLiteral("quarvelHistoryFrm"));
    setLayoutDirection(Qt::RightToLeft);
    CheckBox5->setObjectName(QStringLiteral("CheckBox5"));
    CheckBox5->setChecked(true);
}

TquarvelHistoryFrm::~TquarvelHistoryFrm() = default;
