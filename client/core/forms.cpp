#include "client/core/forms.h"

TmainFrm *mainFrm = nullptr;
TDmServer *DmServer = nullptr;
TstartFrm *startFrm = nullptr;
TSplashForm *SplashForm = nullptr;
TdisconnectFrm *disconnectFrm = nullptr;
TQuarvelFrm *QuarvelFrm = nullptr;
TmyQuarvelFrm *myQuarvelFrm = nullptr;
TcompaniesFrm *companiesFrm = nullptr;
TpropFrm *propFrm = nullptr;
TfontFrm *fontFrm = nullptr;
Tcom_DiffFrm *com_DiffFrm = nullptr;
TforushFrm *forushFrm = nullptr;
TquarvelHistoryFrm *quarvelHistoryFrm = nullptr;
TrepChangesFrm *repChangesFrm = nullptr;
TmyRepChangesFrm *myRepChangesFrm = nullptr;
TInsIndFrm *InsIndFrm = nullptr;
TNAVFrm *NAVFrm = nullptr;
TmajmaFrm *majmaFrm = nullptr;
TcanslimFrm *canslimFrm = nullptr;

void resetFormVariables()
{
    mainFrm = nullptr;
    DmServer = nullptr;
    startFrm = nullptr;
    SplashForm = nullptr;
    disconnectFrm = nullptr;
    QuarvelFrm = nullptr;
    myQuarvelFrm = nullptr;
    companiesFrm = nullptr;
    propFrm = nullptr;
    fontFrm = nullptr;
    com_DiffFrm = nullptr;
    forushFrm = nullptr;
    quarvelHistoryFrm = nullptr;
    repChangesFrm = nullptr;
    myRepChangesFrm = nullptr;
    InsIndFrm = nullptr;
    NAVFrm = nullptr;
    majmaFrm = nullptr;
    canslimFrm = nullptr;
}
