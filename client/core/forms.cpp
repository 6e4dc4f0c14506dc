/*
 * Defines the program-wide form pointers declared in forms.h, each starting out null until its
 * window or data module is created. Two helpers empty them again. resetFormVariables clears all 39
 * at once, for use after every object is gone. clearFormVariable clears only the variables holding
 * one given address, so objects destroyed later never reach a deleted one through a stale pointer.
 * Neither helper deletes anything: the objects are created and destroyed elsewhere, and these
 * functions only reset the pointers.
 */
#include "client/core/forms.h"

// Static initialisation to null lets code test a window's pointer before any creation has run, and
// the check for whether a window is showing depends on that.
TmainFrm *mainFrm = nullptr;
TDmServer *DmServer = nullptr;
TDm *Dm = nullptr;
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
TttmFrm *ttmFrm = nullptr;
TprofileFrm *profileFrm = nullptr;
TverifyFrm *verifyFrm = nullptr;
TmsgFrm *msgFrm = nullptr;
TchatFrm *chatFrm = nullptr;
TmoreChatFrm *moreChatFrm = nullptr;
TcompanyInfo3Frm *companyInfo3Frm = nullptr;
TpdfViewerFrm *pdfViewerFrm = nullptr;
TimgViewerFrm *imgViewerFrm = nullptr;
TaboutFrm *aboutFrm = nullptr;
Trules2Frm *rules2Frm = nullptr;
TupdatesFrm *updatesFrm = nullptr;
TchartTypeFrm *chartTypeFrm = nullptr;
TtseChartFrm *tseChartFrm = nullptr;
ToneViewFrm *oneViewFrm = nullptr;
TTtmPriceFrm *TtmPriceFrm = nullptr;
TchartViewerFrm *chartViewerFrm = nullptr;
TcolorsFrm *colorsFrm = nullptr;
TfinanceRatioFrm *financeRatioFrm = nullptr;

// Only assigns null to each of the 39 variables; it neither reads nor deletes the objects, so any
// object still alive at that point has to be deleted through some other pointer.
void resetFormVariables()
{
    mainFrm = nullptr;
    DmServer = nullptr;
    Dm = nullptr;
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
    ttmFrm = nullptr;
    profileFrm = nullptr;
    verifyFrm = nullptr;
    msgFrm = nullptr;
    chatFrm = nullptr;
    moreChatFrm = nullptr;
    companyInfo3Frm = nullptr;
    pdfViewerFrm = nullptr;
    imgViewerFrm = nullptr;
    aboutFrm = nullptr;
    rules2Frm = nullptr;
    updatesFrm = nullptr;
    chartTypeFrm = nullptr;
    tseChartFrm = nullptr;
    oneViewFrm = nullptr;
    TtmPriceFrm = nullptr;
    chartViewerFrm = nullptr;
    colorsFrm = nullptr;
    financeRatioFrm = nullptr;
}

// Compares `object` with every variable converted to an untyped address, so the caller must pass
// the same address the variable holds, such as a pointer to the most derived object; a pointer to
// a base-class subobject at a different offset matches nothing.
void clearFormVariable(const void *object)
{
    // A null address would equal every variable that is still empty, so it is turned away at once
    // instead of running 39 comparisons that change nothing.
    if (!object)
        return;
    // The tests are independent ifs rather than an else-if chain, so if two variables held the
    // same address both would be emptied; an address held by none leaves every variable unchanged.
    if (static_cast<const void *>(mainFrm) == object)
        mainFrm = nullptr;
    if (static_cast<const void *>(DmServer) == object)
        DmServer = nullptr;
    if (static_cast<const void *>(Dm) == object)
        Dm = nullptr;
    if (static_cast<const void *>(startFrm) == object)
        startFrm = nullptr;
    if (static_cast<const void *>(SplashForm) == object)
        SplashForm = nullptr;
    if (static_cast<const void *>(disconnectFrm) == object)
        disconnectFrm = nullptr;
    if (static_cast<const void *>(QuarvelFrm) == object)
        QuarvelFrm = nullptr;
    if (static_cast<const void *>(myQuarvelFrm) == object)
        myQuarvelFrm = nullptr;
    if (static_cast<const void *>(companiesFrm) == object)
        companiesFrm = nullptr;
    if (static_cast<const void *>(propFrm) == object)
        propFrm = nullptr;
    if (static_cast<const void *>(fontFrm) == object)
        fontFrm = nullptr;
    if (static_cast<const void *>(com_DiffFrm) == object)
        com_DiffFrm = nullptr;
    if (static_cast<const void *>(forushFrm) == object)
        forushFrm = nullptr;
    if (static_cast<const void *>(quarvelHistoryFrm) == object)
        quarvelHistoryFrm = nullptr;
    if (static_cast<const void *>(repChangesFrm) == object)
        repChangesFrm = nullptr;
    if (static_cast<const void *>(myRepChangesFrm) == object)
        myRepChangesFrm = nullptr;
    if (static_cast<const void *>(InsIndFrm) == object)
        InsIndFrm = nullptr;
    if (static_cast<const void *>(NAVFrm) == object)
        NAVFrm = nullptr;
    if (static_cast<const void *>(majmaFrm) == object)
        majmaFrm = nullptr;
    if (static_cast<const void *>(canslimFrm) == object)
        canslimFrm = nullptr;
    if (static_cast<const void *>(ttmFrm) == object)
        ttmFrm = nullptr;
    if (static_cast<const void *>(profileFrm) == object)
        profileFrm = nullptr;
    if (static_cast<const void *>(verifyFrm) == object)
        verifyFrm = nullptr;
    if (static_cast<const void *>(msgFrm) == object)
        msgFrm = nullptr;
    if (static_cast<const void *>(chatFrm) == object)
        chatFrm = nullptr;
    if (static_cast<const void *>(moreChatFrm) == object)
        moreChatFrm = nullptr;
    if (static_cast<const void *>(companyInfo3Frm) == object)
        companyInfo3Frm = nullptr;
    if (static_cast<const void *>(pdfViewerFrm) == object)
        pdfViewerFrm = nullptr;
    if (static_cast<const void *>(imgViewerFrm) == object)
        imgViewerFrm = nullptr;
    if (static_cast<const void *>(aboutFrm) == object)
        aboutFrm = nullptr;
    if (static_cast<const void *>(rules2Frm) == object)
        rules2Frm = nullptr;
    if (static_cast<const void *>(updatesFrm) == object)
        updatesFrm = nullptr;
    if (static_cast<const void *>(chartTypeFrm) == object)
        chartTypeFrm = nullptr;
    if (static_cast<const void *>(tseChartFrm) == object)
        tseChartFrm = nullptr;
    if (static_cast<const void *>(oneViewFrm) == object)
        oneViewFrm = nullptr;
    if (static_cast<const void *>(TtmPriceFrm) == object)
        TtmPriceFrm = nullptr;
    if (static_cast<const void *>(chartViewerFrm) == object)
        chartViewerFrm = nullptr;
    // The last two variables are tested in the opposite order to their declarations, which makes
    // no difference because every test runs regardless of the others.
    if (static_cast<const void *>(financeRatioFrm) == object)
        financeRatioFrm = nullptr;
    if (static_cast<const void *>(colorsFrm) == object)
        colorsFrm = nullptr;
}
