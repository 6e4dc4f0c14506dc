/*
 * The About dialog paints one fixed 1200×675 picture and lays hot spots over parts of it: three
 * text links, a mail spot, a picture-window spot and a close spot. Each show reads the three link
 * addresses from the settings again. A link whose address fails webLink is hidden. Clicks read the
 * setting again instead of using the shown text. The dialog filters its own link labels' events so
 * that the window cursor turns to a hand over them.
 */
#include "client/core/aboutfrm.h"

#include "client/company/propweb.h"
#include "client/core/forms.h"
#include "client/core/helpartwork.h"
#include "client/core/imgviewerfrm.h"
#include "client/core/picturewidget.h"
#include "common/settings.h"
#include "platform/sys/buildinfo.h"
#include "platform/ui/hotspot.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/transparency.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QRegularExpression>

namespace {

const QString kNoMailProgram = QStringLiteral("نرم افزار ارسال ایمیل پیدا نشد.     ");
const QString kSubject = QStringLiteral("عنوان پیام شما");
const QString kBody = QStringLiteral("پیام شما\r\n");

} // namespace

TaboutFrm::TaboutFrm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("aboutFrm"));
    setWindowTitle(QStringLiteral("درباره ما"));
    setLayoutDirection(Qt::RightToLeft);
    // Modal to the main window only, so that the picture window it opens
    // beside it can be used.
    setWindowModality(Qt::WindowModal);
    setFixedSize(1200, 675);
    // Transparent from the start: switching a native window's background to
    // transparent after it exists makes the platform create it again on the
    // next show with a surface its painting no longer matches, and the window
    // comes up empty. Showing it sets the same state again and changes nothing.
    qui::SetTransparent(this, true);

    // The picture fills the whole dialog and is created first. The hot spots created after it are
    // later siblings, so they stack above it and get the clicks.
    Image1 = new TPictureWidget(size(), [](QPainter &p) {
        HelpArtwork::paintAboutPicture(p, qsys::GetBuildInfoAsString());
    }, this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(rect());

    Label8 = link("Label8", HelpArtwork::aboutWebRect());
    Label3 = link("Label3", HelpArtwork::aboutSite1Rect());
    Label4 = link("Label4", HelpArtwork::aboutSite2Rect());

    // Plain spots have no text, font or event filter, so the cursor does not change over them.
    const auto spot = [this](const char *name, const QRect &place) {
        auto *s = new qui::HotSpot(this);
        s->setObjectName(QLatin1String(name));
        s->setGeometry(place);
        return s;
    };
    Label1 = spot("Label1", HelpArtwork::aboutMailRect());
    Label2 = spot("Label2", HelpArtwork::aboutPictureRect());
    Label13 = spot("Label13", HelpArtwork::aboutCloseRect());

    connect(Label8, &qui::HotSpot::clicked, this, &TaboutFrm::Label8Click);
    connect(Label3, &qui::HotSpot::clicked, this, &TaboutFrm::Label3Click);
    connect(Label4, &qui::HotSpot::clicked, this, &TaboutFrm::Label4Click);
    connect(Label1, &qui::HotSpot::clicked, this, &TaboutFrm::Label1Click);
    connect(Label2, &qui::HotSpot::clicked, this, &TaboutFrm::Label2Click);
    connect(Label13, &qui::HotSpot::clicked, this, &QDialog::close);
}

qui::HotSpot *TaboutFrm::link(const char *name, const QRect &place)
{
    auto *label = new qui::HotSpot(this);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(place);
    // The window's cursor follows the mouse over the links (eventFilter).
    label->unsetCursor();
    QFont f = QApplication::font();
    f.setPixelSize(13);
    f.setBold(true);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor(0x00, 0x66, 0xCC)); // the system's hot-light colour
    label->setPalette(pal);
    label->setTextFormat(Qt::PlainText);
    // Addresses read left to right.
    label->setLayoutDirection(Qt::LeftToRight);
    // AlignAbsolute keeps AlignRight on the physical right edge. Without it the label's own
    // left-to-right direction would decide which edge that is.
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter | Qt::AlignAbsolute);
    label->setAttribute(Qt::WA_Hover);
    // WA_Hover is needed for the HoverMove events that eventFilter watches.
    label->installEventFilter(this);
    return label;
}

QUrl TaboutFrm::webLink(const QString &address)
{
    // The address is trimmed and parsed strictly. A bare host name without a scheme parses with an
    // empty host, so it returns an empty QUrl.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return {};
    return url;
}

QUrl TaboutFrm::mailLink(const QString &address)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+$"));
    const QString a = address.trimmed();
    if (!plain.match(a).hasMatch())
        return {};
    // The address goes in as it is; only the subject and the body are percent-encoded as UTF-8.
    const QByteArray encoded = QByteArrayLiteral("mailto:") + a.toLatin1() + QByteArrayLiteral("?subject=")
                               + QUrl::toPercentEncoding(kSubject) + QByteArrayLiteral("&body=")
                               + QUrl::toPercentEncoding(kBody);
    const QUrl url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    return url;
}

void TaboutFrm::showLink(qui::HotSpot *label, const QString &settingKey)
{
    const QUrl url = webLink(Settings::value(settingKey));
    // An empty URL gives empty text and also hides the label, so a bad setting leaves no dead
    // link.
    label->setText(url.toDisplayString());
    label->setVisible(!url.isEmpty());
}

void TaboutFrm::FormShow()
{
    qui::SetTransparent(this, true);
    showLink(Label8, QStringLiteral("About/WebSite"));
    showLink(Label3, QStringLiteral("About/Site1"));
    showLink(Label4, QStringLiteral("About/Site2"));
    // Clears a hand cursor that may be left on the window from a link.
    unsetCursor();
}

void TaboutFrm::showEvent(QShowEvent *event)
{
    // The links are set before the base show, so the first paint already has them.
    FormShow();
    QDialog::showEvent(event);
}

void TaboutFrm::openLink(const QString &settingKey)
{
    // The setting is read again at click time, and nothing opens if it no longer passes webLink.
    const QUrl url = webLink(Settings::value(settingKey));
    if (!url.isEmpty())
        openWebPage(url);
}

void TaboutFrm::Label8Click()
{
    openLink(QStringLiteral("About/WebSite"));
}

void TaboutFrm::Label3Click()
{
    openLink(QStringLiteral("About/Site1"));
}

void TaboutFrm::Label4Click()
{
    openLink(QStringLiteral("About/Site2"));
}

void TaboutFrm::Label1Click()
{
    const QUrl url = mailLink(Settings::value(QStringLiteral("About/SupportEmail")));
    if (url.isEmpty())
        return;
    // The warning is shown only when an address was valid but could not be opened.
    if (!openWebPage(url))
        qui::showWarning(kNoMailProgram);
}

void TaboutFrm::Label2Click()
{
    // When the picture window does not exist, the click does nothing.
    if (imgViewerFrm)
        imgViewerFrm->showBeside();
}

void TaboutFrm::keyPressEvent(QKeyEvent *event)
{
    // Escape is accepted here, so it takes the same close() path as the close spot.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TaboutFrm::eventFilter(QObject *watched, QEvent *event)
{
    // Only the three links change the cursor. The change is made on the window, because link()
    // unset the label's own cursor. Each event still goes on to the base filter.
    if (watched == Label8 || watched == Label3 || watched == Label4) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::HoverMove)
            setCursor(Qt::PointingHandCursor);
        else if (event->type() == QEvent::Leave)
            unsetCursor();
    }
    return QDialog::eventFilter(watched, event);
}
