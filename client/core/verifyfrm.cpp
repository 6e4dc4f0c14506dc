/*
 * A modal dialog in which the user types the code sent by SMS. The constructor places a drawn
 * background, a frame, the code box and two clickable areas at fixed spots from the verify
 * artwork, and wires typing, Enter and clicks to the handlers. Each time it is shown the box is
 * emptied and focused, and every edit is upper-cased in place. Confirming compares the box with
 * phone_verify_code, ignoring case, and either closes the dialog with VerifiedResult or reports
 * the mistake and leaves it open.
 */
#include "client/core/verifyfrm.h"

#include "client/core/drawnpicture.h"
#include "client/core/forms.h"
#include "client/core/profilefrm.h"
#include "client/core/supportartwork.h"
#include "client/core/supporttexts.h"
#include "platform/ui/hotspot.h"
#include "platform/ui/messagebox.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

TverifyFrm::TverifyFrm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , Image1(new TDrawnPicture(&SupportArtwork::paintVerify, this))
    , Shape1(new QFrame(this))
    , Edit1(new QLineEdit(this))
    , Label2(new qui::HotSpot(this))
    , Label1(new qui::HotSpot(this))
{
    using namespace SupportArtwork::Verify;
    setObjectName(QStringLiteral("verifyFrm"));
    setWindowTitle(QStringLiteral("تایید شماره همراه"));
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(Size);
    setModal(true);

    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(QRect(QPoint(0, 0), Size));

    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(Frame);
    Shape1->setFrameShape(QFrame::NoFrame);
    // Letting mouse events through keeps the frame from catching clicks meant for what lies under
    // it.
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);

    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(Code);
    Edit1->setAlignment(Qt::AlignCenter);
    Edit1->setLayoutDirection(Qt::LeftToRight);
    Edit1->setFrame(false);
    QFont bold = Edit1->font();
    bold.setPixelSize(22);
    bold.setBold(true);
    bold.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    // The font goes through m_look instead of straight onto the box; setVisible calls
    // m_look.apply() before each showing.
    m_look.setFont(Edit1, bold);
    connect(Edit1, &QLineEdit::textChanged, this, &TverifyFrm::Edit1Change);
    // Enter in the code box confirms, as the confirm button would.
    connect(Edit1, &QLineEdit::returnPressed, this, &TverifyFrm::Label2Click);

    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(Confirm);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(Cancel);
    connect(Label2, &qui::HotSpot::clicked, this, &TverifyFrm::Label2Click);
    connect(Label1, &qui::HotSpot::clicked, this, &TverifyFrm::Label1Click);
}

TverifyFrm::~TverifyFrm() = default;

void TverifyFrm::setVisible(bool visible)
{
    if (visible)
        m_look.apply();
    QDialog::setVisible(visible);
}

void TverifyFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TverifyFrm::FormShow()
{
    Edit1->clear();
    Edit1->setFocus();
}

void TverifyFrm::Edit1Change()
{
    const QString upper = Edit1->text().toUpper();
    if (upper != Edit1->text()) {
        // Blocking signals keeps setText from emitting textChanged again and re-entering this
        // handler.
        const QSignalBlocker quiet(Edit1);
        Edit1->setText(upper);
    }
    Edit1->setCursorPosition(int(Edit1->text().size()));
}

void TverifyFrm::Label2Click()
{
    if (Edit1->text().trimmed().isEmpty())
        return;
    // Both sides are upper-cased, so a code typed in lower case still matches.
    if (Edit1->text().toUpper() == phone_verify_code.toUpper()) {
        done(VerifiedResult);
        return;
    }
    qui::showInformation(SupportTexts::WrongCode);
    if (profileFrm)
        profileFrm->phone_verified = false;
}

void TverifyFrm::Label1Click()
{
    reject();
}

void TverifyFrm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // Enter belongs to the code box alone (it confirms there).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepting the key keeps QDialog's own Enter handling out, so Enter only confirms through
        // the code box's returnPressed.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
