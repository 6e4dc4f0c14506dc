#pragma once

// The program-wide form variables. Every window and data module is created
// once at start, in a fixed order, and lives until the program ends; windows
// work together by reading each other's public fields and controls through
// these variables. A variable stays null until its object is created, so code
// that asks whether a window is showing tests the pointer first.

class TmainFrm;
class TDmServer;
class TDm;
class TstartFrm;
class TSplashForm;
class TdisconnectFrm;
class TQuarvelFrm;
class TmyQuarvelFrm;
class TcompaniesFrm;
class TpropFrm;
class TfontFrm;
class Tcom_DiffFrm;
class TforushFrm;
class TquarvelHistoryFrm;
class TrepChangesFrm;
class TmyRepChangesFrm;
class TInsIndFrm;
class TNAVFrm;
class TmajmaFrm;
class TcanslimFrm;
class TttmFrm;
class TprofileFrm;
class TverifyFrm;
class TmsgFrm;
class TchatFrm;
class TmoreChatFrm;
class TcompanyInfo3Frm;
class TpdfViewerFrm;
class TimgViewerFrm;
class TaboutFrm;
class Trules2Frm;
class TupdatesFrm;
class TchartTypeFrm;
class TtseChartFrm;
class ToneViewFrm;
class TTtmPriceFrm;
class TchartViewerFrm;
class TcolorsFrm;
class TfinanceRatioFrm;

extern TmainFrm *mainFrm;
extern TDmServer *DmServer;
extern TDm *Dm;
extern TstartFrm *startFrm;
extern TSplashForm *SplashForm;
extern TdisconnectFrm *disconnectFrm;
extern TQuarvelFrm *QuarvelFrm;
extern TmyQuarvelFrm *myQuarvelFrm;
extern TcompaniesFrm *companiesFrm;
extern TpropFrm *propFrm;
extern TfontFrm *fontFrm;
extern Tcom_DiffFrm *com_DiffFrm;
extern TforushFrm *forushFrm;
extern TquarvelHistoryFrm *quarvelHistoryFrm;
extern TrepChangesFrm *repChangesFrm;
extern TmyRepChangesFrm *myRepChangesFrm;
extern TInsIndFrm *InsIndFrm;
extern TNAVFrm *NAVFrm;
extern TmajmaFrm *majmaFrm;
extern TcanslimFrm *canslimFrm;
extern TttmFrm *ttmFrm;
extern TprofileFrm *profileFrm;
extern TverifyFrm *verifyFrm;
extern TmsgFrm *msgFrm;
extern TchatFrm *chatFrm;
extern TmoreChatFrm *moreChatFrm;
extern TcompanyInfo3Frm *companyInfo3Frm;
extern TpdfViewerFrm *pdfViewerFrm;
extern TimgViewerFrm *imgViewerFrm;
extern TaboutFrm *aboutFrm;
extern Trules2Frm *rules2Frm;
extern TupdatesFrm *updatesFrm;
extern TchartTypeFrm *chartTypeFrm;
extern TtseChartFrm *tseChartFrm;
extern ToneViewFrm *oneViewFrm;
extern TTtmPriceFrm *TtmPriceFrm;
extern TchartViewerFrm *chartViewerFrm;
extern TcolorsFrm *colorsFrm;
extern TfinanceRatioFrm *financeRatioFrm;

// Empties every form variable (after the objects are gone).
void resetFormVariables();
// Empties the variables that hold `object` (the whole object's address), so
// that windows deleted later never see a deleted one.
void clearFormVariable(const void *object);
