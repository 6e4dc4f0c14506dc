#pragma once

#include <QString>

// The help guides beside the program ("help.pdf", "farsi_setting.pdf" and the
// guides of the ratio groups), shown in the PDF viewer.

// Shows the guide `fileName` of the program folder in the PDF viewer, modally,
// closing a visible viewer first. When the file is not there, the error naming
// it is shown instead and nothing else happens. False when nothing was shown.
bool showHelpGuide(const QString &fileName);

// The same, except that a visible viewer is not closed first: it takes the
// guide where it stands (the fonts help).
bool showHelpGuideInPlace(const QString &fileName);

// The full name of a guide in the program folder.
QString helpGuidePath(const QString &fileName);
