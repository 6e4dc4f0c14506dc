#pragma once

#include <QDialog>
#include <QUrl>

class TPictureWidget;
namespace qui {
class HotSpot;
}

// The About window: a picture with the maker's web address, two outside web
// sites, a mail link to support, the picture window and a close hot spot.
// The addresses are settings:
//   About/WebSite       the maker's web address
//   About/SupportEmail  the support e-mail address
//   About/Site1         the first outside web site
//   About/Site2         the second outside web site
// Only http and https addresses with a host are opened; a link whose setting
// is missing or unusable is not shown.
class TaboutFrm final : public QDialog
{
    Q_OBJECT

public:
    explicit TaboutFrm(QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(TaboutFrm)

    TPictureWidget *Image1;
    qui::HotSpot *Label8;  // the maker's web address (link)
    qui::HotSpot *Label3;  // first outside site (link)
    qui::HotSpot *Label4;  // second outside site (link)
    qui::HotSpot *Label1;  // mail to support
    qui::HotSpot *Label2;  // the picture window
    qui::HotSpot *Label13; // close

    // The show handler: transparency and the links from the settings.
    void FormShow();
    void Label8Click();
    void Label3Click();
    void Label4Click();
    void Label1Click();
    void Label2Click();

    // The mail link: "mailto:" + address with the subject and the body
    // percent-encoded; empty when the address is not a plain e-mail address.
    static QUrl mailLink(const QString &address);
    // An http or https address with a host; empty otherwise.
    static QUrl webLink(const QString &address);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    qui::HotSpot *link(const char *name, const QRect &place);
    void showLink(qui::HotSpot *label, const QString &settingKey);
    void openLink(const QString &settingKey);
};
