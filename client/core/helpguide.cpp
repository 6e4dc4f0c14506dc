/*
 * Resolves a guide name against the program folder and reports a missing file with an error naming
 * it. Otherwise it loads the file into the shared PDF viewer form and shows it: modally through
 * qui::showModal, or in place by raising a visible viewer or running exec on a hidden one.
 */
#include "client/core/helpguide.h"

#include "client/core/coretexts.h"
#include "client/core/forms.h"
#include "client/core/pdfviewerfrm.h"
#include "client/core/programfolder.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modal.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool showGuide(const QString &fileName, bool closeFirst)
{
    const QString path = helpGuidePath(fileName);
    if (!QFileInfo(path).isFile()) {
        qui::showError(CoreTexts::FileNotFoundPrefix + fileName + QStringLiteral("\r\n"));
        return false;
    }
    // Without a created viewer it returns false and shows nothing.
    if (!pdfViewerFrm)
        return false;
    pdfViewerFrm->navigate(path);
    if (closeFirst) {
        qui::showModal(pdfViewerFrm);
    } else if (pdfViewerFrm->isVisible()) {
        pdfViewerFrm->raise();
        pdfViewerFrm->activateWindow();
    } else {
        pdfViewerFrm->exec();
    }
    return true;
}

} // namespace

QString helpGuidePath(const QString &fileName)
{
    return QDir(programFolder()).filePath(fileName);
}

bool showHelpGuide(const QString &fileName)
{
    return showGuide(fileName, true);
}

bool showHelpGuideInPlace(const QString &fileName)
{
    return showGuide(fileName, false);
}
