/*
 * Builds the Persian-fonts notice by hand: a fixed-size right-to-left dialog whose picture, labels
 * and two hot spots sit at rectangles from HelpArtwork. The sample sentence goes through a one-row
 * in-memory table and is copied into DBText1 on each show. showForLanguage fills the language
 * label and shows the dialog modally; showFontsNotice reaches it through the global fontFrm, and
 * the guide link forwards to the start window.
 */
#include "client/core/fontfrm.h"

#include "client/core/forms.h"
#include "client/core/helpartwork.h"
#include "client/core/picturewidget.h"
#include "client/core/startfrm.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/ui/hotspot.h"
#include "platform/ui/modal.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

// CustomizeWindowHint with only the title, system-menu and close hints leaves out the minimize and
// maximize buttons.
TfontFrm::TfontFrm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , Table1(new qdata::DataSet(QStringLiteral("Table1"), this))
{
    setObjectName(QStringLiteral("fontFrm"));
    setWindowTitle(QStringLiteral("تنظیم فونتهای فارسی"));
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);
    // Must come before Image1 is built, since the picture takes size() and rect(), which are then
    // 550x235.
    setFixedSize(550, 235);

    // The table has to be created before a record is appended; First() makes that single record
    // current for showEvent.
    Table1->AddField(qdata::FieldDef::string(QStringLiteral("Field1"), 50));
    Table1->CreateDataSet();
    Table1->AppendRecord({sampleSentence()});
    Table1->First();

    Image1 = new TPictureWidget(size(), HelpArtwork::paintFontsPicture, this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(rect());

    DBText1 = new QLabel(this);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    DBText1->setGeometry(HelpArtwork::fontsSampleRect());
    DBText1->setAlignment(Qt::AlignCenter);
    // Built from the application font rather than the label's own, at 16 pixels and bold.
    QFont sample = QApplication::font();
    sample.setPixelSize(16);
    sample.setBold(true);
    DBText1->setFont(sample);
    QPalette black = DBText1->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    DBText1->setPalette(black);

    // A fresh palette with only WindowText set, shared by Label2 and Label3.
    QPalette light;
    light.setColor(QPalette::WindowText, QColor(0xF4, 0xF7, 0xFB));
    Label2 = new QLabel(QStringLiteral("Sys Language Name:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    // AlignAbsolute makes AlignLeft mean the left edge whatever the layout direction, so both
    // left-to-right labels stay left-aligned in the right-to-left dialog.
    Label2->setLayoutDirection(Qt::LeftToRight);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter | Qt::AlignAbsolute);
    Label2->setGeometry(HelpArtwork::fontsLanguageCaptionRect());
    Label2->setPalette(light);
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setLayoutDirection(Qt::LeftToRight);
    Label3->setAlignment(Qt::AlignLeft | Qt::AlignVCenter | Qt::AlignAbsolute);
    Label3->setGeometry(HelpArtwork::fontsLanguageRect());
    QFont bold = Label3->font();
    bold.setBold(true);
    Label3->setFont(bold);
    Label3->setPalette(light);

    Label1 = new qui::HotSpot(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setText(QStringLiteral("راهنمای تنظیم فونتهای فارسی"));
    Label1->setGeometry(HelpArtwork::fontsHelpRect());
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont link = QApplication::font();
    link.setPixelSize(14);
    link.setBold(true);
    link.setUnderline(true);
    Label1->setFont(link);
    QPalette linkColour = Label1->palette();
    linkColour.setColor(QPalette::WindowText, QColor(0x9F, 0xD8, 0xFF));
    Label1->setPalette(linkColour);

    // No text: a clickable area at the close rectangle of the artwork.
    Label8 = new qui::HotSpot(this);
    Label8->setObjectName(QStringLiteral("Label8"));
    Label8->setGeometry(HelpArtwork::fontsCloseRect());

    connect(Label1, &qui::HotSpot::clicked, this, &TfontFrm::Label1Click);
    connect(Label8, &qui::HotSpot::clicked, this, &QDialog::close);
}

TfontFrm::~TfontFrm() = default;

QString TfontFrm::sampleSentence()
{
    return QStringLiteral("اين نوشته متني به زبان فارسي است.");
}

void TfontFrm::showForLanguage(const QString &languageName)
{
    Label3->setText(languageName);
    qui::showModal(this);
}

void TfontFrm::Label1Click()
{
    // startFrm is a global that may still be null; the click then does nothing.
    if (startFrm)
        startFrm->FarsiSettingHelp();
}

// Read on every show, so a changed Field1 appears the next time; an inactive or empty table leaves
// the label blank.
void TfontFrm::showEvent(QShowEvent *event)
{
    // The label shows the table's current value.
    DBText1->setText(Table1->Active() && !Table1->IsEmpty() ? Table1->FieldByName("Field1")->AsString() : QString());
    QDialog::showEvent(event);
}

void TfontFrm::keyPressEvent(QKeyEvent *event)
{
    // No key closes the notice; Esc is swallowed rather than rejecting.
    if (event->key() == Qt::Key_Escape) {
        // Accepting the event stops it here; QDialog::keyPressEvent would reject the dialog on
        // Esc.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void showFontsNotice(const QString &languageName)
{
    // Does nothing while the global fontFrm has not been created.
    if (fontFrm)
        fontFrm->showForLanguage(languageName);
}
