/*
 * Edits the colours of one chart's series in a modal dialog and saves the colours of a fixed set
 * of hub windows. The constructor registers a callback through setChartColorEditor: a chart window
 * passes in its chart, the callback stores it in activeChart and shows the dialog, and showEvent
 * then runs FormShow. FormShow records each series' colour and visibility and lists the legend
 * texts in the combo box. Picking a row shows that series' colour in the swatch, and a click on
 * the swatch asks for a colour and puts it on the live chart at once. Save has mainFrm store the
 * colours of savedWindows and accepts; undo writes the recorded values back and rejects.
 */
#include "client/core/colorsfrm.h"

#include "client/company/chartframe.h"
#include "client/company/prophubwindows.h"
#include "client/core/chartcoloreditor.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "platform/ui/charts/chart.h"
#include "platform/ui/hotspot.h"
#include "platform/ui/modal.h"

#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Builds a fixed-size, bold, centred hot spot on a yellow ground with dark text. The caption also
// serves as its hint unless the caller sets another one, as the undo button does.
qui::HotSpot *button(QWidget *parent, const char *name, const QString &caption, const QSize &size)
{
    auto *spot = new qui::HotSpot(parent);
    spot->setObjectName(QLatin1String(name));
    spot->setText(caption);
    spot->setFixedSize(size);
    spot->setAlignment(Qt::AlignCenter);
    // Without auto-fill the Window colour set in the palette below would not be painted behind the
    // caption.
    spot->setAutoFillBackground(true);
    QPalette p = spot->palette();
    p.setColor(QPalette::Window, QColor(0xF3, 0xC9, 0x01));
    p.setColor(QPalette::WindowText, QColor(0x40, 0x10, 0x60));
    spot->setPalette(p);
    QFont f = spot->font();
    f.setBold(true);
    spot->setFont(f);
    spot->setHint(caption);
    return spot;
}

} // namespace

TcolorsFrm::TcolorsFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("colorsFrm"));
    setWindowTitle(QStringLiteral("تنظیمات نمودارها"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setLayoutDirection(Qt::RightToLeft);
    resize(479, 227);
    setMinimumSize(495, 265);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    TitlePanel = chartframe::band(this, QColor(0xF3, 0xC9, 0x01), 56, "TitlePanel");
    auto *title = new QHBoxLayout(TitlePanel);
    auto *caption = new QLabel(QStringLiteral("رنگ نمودارها"), TitlePanel);
    QFont bold = caption->font();
    bold.setBold(true);
    bold.setPointSize(13);
    caption->setFont(bold);
    title->addWidget(caption);
    title->addStretch();
    Label5 = button(TitlePanel, "Label5", QStringLiteral("↶"), QSize(39, 34));
    Label5->setHint(QStringLiteral("بازگرداندن رنگها و بستن"));
    title->addWidget(Label5);

    Panel1 = chartframe::band(this, QColor(0x6E, 0x01, 0xA9), 0, "Panel1");
    auto *body = new QVBoxLayout(Panel1);
    body->setContentsMargins(24, 16, 24, 16);
    auto *row = new QHBoxLayout;
    ComboBoxEx1 = new QComboBox(Panel1);
    ComboBoxEx1->setObjectName(QStringLiteral("ComboBoxEx1"));
    ComboBoxEx1->setFixedSize(214, 22);
    Label2 = new QLabel(Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFixedSize(214, 21);
    Label2->setAutoFillBackground(true);
    Label2->setCursor(Qt::PointingHandCursor);
    Label2->setToolTip(QStringLiteral("انتخاب رنگ"));
    // A QLabel has no click signal, so mouse releases on the swatch are caught in eventFilter and
    // turned into Label2Click.
    Label2->installEventFilter(this);
    row->addWidget(ComboBoxEx1);
    row->addWidget(Label2);
    body->addLayout(row);
    body->addStretch();
    Label3 = button(Panel1, "Label3", QStringLiteral("ذخیره و بستن"), QSize(381, 32));
    body->addWidget(Label3, 0, Qt::AlignHCenter);

    root->addWidget(TitlePanel);
    root->addWidget(Panel1, 1);
    // The swatch starts grey and keeps that colour until FormShow finds a chart with at least one
    // series.
    showSwatch(QColor(0xC0, 0xC0, 0xC0));   // clSilver

    // activated fires only on a user's choice, not on the setCurrentIndex in FormShow, which is
    // why FormShow sets the swatch itself.
    connect(ComboBoxEx1, &QComboBox::activated, this, &TcolorsFrm::ComboBoxEx1Change);
    connect(Label3, &qui::HotSpot::clicked, this, &TcolorsFrm::Label3Click);
    connect(Label5, &qui::HotSpot::clicked, this, &TcolorsFrm::Label5Click);

    // Every chart window's colour button opens this editor on its chart.
    setChartColorEditor([this](qchart::Chart *chart) {
        // The chart pointer stays here after the dialog closes. FormShow, ComboBoxEx1Change,
        // Label2Click and Label5Click each test it for null before use.
        activeChart = chart;
        qui::showModal(this);
    });
    // The stored colours come onto the windows once the user has signed in.
    if (mainFrm) {
        // The handler captures nothing and uses only the static savedWindows and the global
        // mainFrm, so it does not depend on this dialog still existing.
        mainFrm->applyChartColorsHandler = [] {
            for (QWidget *window : savedWindows())
                mainFrm->loadChartColor(window);
        };
    }
}

TcolorsFrm::~TcolorsFrm()
{
    // An empty callback unhooks the editor, so chart windows no longer reach this destroyed
    // dialog.
    setChartColorEditor({});
}

QList<QWidget *> TcolorsFrm::savedWindows()
{
    QList<QWidget *> windows;
    // Fixed order of four hub windows; a kind for which hubWindow returns null is left out, so the
    // list can hold fewer than four.
    for (HubWindow w : {HubWindow::TtmPrice, HubWindow::InsInd, HubWindow::Ttm, HubWindow::Forush}) {
        if (QWidget *window = hubWindow(w))
            windows << window;
    }
    return windows;
}

void TcolorsFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restore from minimised.
    // Refilling only on the program's own shows keeps such a restore from replacing the undo
    // record with colours the user has already edited.
    if (!event->spontaneous())
        FormShow();
}

void TcolorsFrm::showSwatch(const QColor &colour)
{
    QPalette p = Label2->palette();
    p.setColor(QPalette::Window, colour);
    Label2->setPalette(p);
}

void TcolorsFrm::FormShow()
{
    ComboBoxEx1->clear();
    // A chart without series leaves nothing to undo.
    oldColor.clear();
    oldVisible.clear();
    // With no chart or no series the combo box and both undo lists stay empty. Label2Click then
    // returns at once, and Label5Click restores nothing.
    if (!activeChart || activeChart->seriesCount() == 0)
        return;
    // Index i is the same in the combo box, oldColor, oldVisible and the chart's series, and
    // Label5Click relies on that alignment.
    for (int i = 0; i < activeChart->seriesCount(); ++i) {
        const qchart::Series *s = activeChart->series(i);
        oldColor << s->color();
        oldVisible << s->isVisible();
        ComboBoxEx1->addItem(s->legendText());
    }
    ComboBoxEx1->setCurrentIndex(0);
    showSwatch(activeChart->series(0)->color());
}

void TcolorsFrm::ComboBoxEx1Change()
{
    const int i = ComboBoxEx1->currentIndex();
    // The bounds test covers a chart whose series count has shrunk since FormShow and an empty
    // combo box, where currentIndex is -1.
    if (activeChart && i >= 0 && i < activeChart->seriesCount())
        showSwatch(activeChart->series(i)->color());
}

void TcolorsFrm::Label2Click()
{
    const int i = ComboBoxEx1->currentIndex();
    if (!activeChart || ComboBoxEx1->count() == 0 || i < 0 || i >= activeChart->seriesCount())
        return;
    qchart::Series *series = activeChart->series(i);
    std::optional<QColor> chosen;
    // An installed colorChooser replaces the Qt dialog entirely; the dialog is used only when none
    // is set.
    if (colorChooser) {
        chosen = colorChooser(series->color());
    } else {
        QColorDialog dialog(series->color(), this);
        dialog.setLayoutDirection(Qt::RightToLeft);
        dialog.setWindowTitle(QStringLiteral("انتخاب رنگ"));
        if (dialog.exec() == QDialog::Accepted)
            chosen = dialog.selectedColor();
    }
    // Cancelling, or an invalid colour, leaves the series and the swatch unchanged.
    if (!chosen || !chosen->isValid())
        return;
    // The colour goes onto the live chart straight away, before any save; only the values recorded
    // in FormShow let Label5Click take it back.
    series->setColor(*chosen);
    activeChart->refresh();
    showSwatch(*chosen);
}

void TcolorsFrm::Label3Click()
{
    // Writes the colours of every window in savedWindows, not only the chart being edited; without
    // mainFrm the dialog just closes.
    if (mainFrm) {
        for (QWidget *window : savedWindows())
            mainFrm->saveChartColor(window);
    }
    accept();
}

void TcolorsFrm::Label5Click()
{
    if (activeChart) {
        // Both bounds apply: if the record holds 3 series and the chart now has 2, only series 0
        // and 1 are restored.
        for (int i = 0; i < activeChart->seriesCount() && i < oldColor.size(); ++i) {
            activeChart->series(i)->setColor(oldColor.at(i));
            activeChart->series(i)->setVisible(oldVisible.at(i));
        }
        activeChart->refresh();
    }
    reject();
}

bool TcolorsFrm::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true consumes the release, so the label does no further handling of it.
    if (watched == Label2 && event->type() == QEvent::MouseButtonRelease) {
        Label2Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
