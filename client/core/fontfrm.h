#pragma once

#include <QDialog>

class QLabel;
class TPictureWidget;
namespace qdata {
class DataSet;
}
namespace qui {
class HotSpot;
}

// The Persian-fonts notice: a Persian sample sentence, the system's language
// name and a link to the fonts guide. Only its close hot spot and its close
// box close it; Esc does nothing.
class TfontFrm final : public QDialog
{
    Q_OBJECT

public:
    explicit TfontFrm(QWidget *parent = nullptr);
    ~TfontFrm() override;
    Q_DISABLE_COPY_MOVE(TfontFrm)

    // The one-row table of the sample sentence (field Field1, 50 characters).
    qdata::DataSet *Table1;

    TPictureWidget *Image1;
    QLabel *DBText1;       // the sample sentence, from Table1
    QLabel *Label2;        // "Sys Language Name:"
    QLabel *Label3;        // the system's language name
    qui::HotSpot *Label1;  // the fonts guide
    qui::HotSpot *Label8;  // close

    // Writes the language name into Label3 and shows the window modally.
    void showForLanguage(const QString &languageName);
    void Label1Click();

    // The sample sentence, with the Arabic forms of yeh.
    static QString sampleSentence();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// Every fonts check calls this: the notice with the (upper-cased) language name.
void showFontsNotice(const QString &languageName);
