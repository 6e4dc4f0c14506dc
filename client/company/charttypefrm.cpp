/*
 * Builds the chart-kind dialog as one painted picture with clickable hot spots laid over it.
 * ChartTypePicture draws the heading, the two chart buttons and the list captions, while HotSpot
 * widgets on the same rectangles take the clicks and end the dialog with LineChart or Candlestick.
 * Because the drawing and the click areas share the constants below, moving a button means
 * changing only its rectangle. The two combo boxes sit on top of the picture and get their font
 * through m_look, which is applied each time the dialog is shown.
 */
#include "client/company/charttypefrm.h"

#include "client/company/prophubwindows.h"
#include "platform/ui/hotspot.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// Both buttons are 210 by 92 and share a row at y 62. The line chart runs from x 262 to 471 on the
// right, and the candlestick from x 28 to 237 on the left; the constructor places the hot spots on
// these same rectangles.
const QRect kLineButton(262, 62, 210, 92);
const QRect kCandleButton(28, 62, 210, 92);
// The lists under the buttons, each wide enough for its longest item, with
// their captions to their right.
const QRect kPriceList(250, 176, 136, 30);
const QRect kPriceCaption(390, 176, 90, 30);
const QRect kSpanList(20, 176, 124, 30);
const QRect kSpanCaption(148, 176, 94, 30);

// Starts from the application font so the picture keeps the program's family, and sets the size in
// pixels so the text keeps its place in the fixed 500 by 238 layout.
QFont pictureFont(int pixelSize, bool bold)
{
    QFont f = QApplication::font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// The dialog's picture: the heading, the two buttons with a small drawing of
// their chart each, and the captions of the two lists.
class ChartTypePicture final : public QWidget
{
public:
    explicit ChartTypePicture(QWidget *parent) : QWidget(parent) {}

protected:
    // The gradient runs top to bottom over the whole widget, lighter blue to darker. The painter
    // is set to right-to-left so the texts are laid out in their own direction.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient back(0, 0, 0, height());
        back.setColorAt(0, QColor(0x10, 0x33, 0x52));
        back.setColorAt(1, QColor(0x0A, 0x24, 0x3A));
        p.fillRect(rect(), back);
        p.setLayoutDirection(Qt::RightToLeft);
        p.setPen(QColor(0xF4, 0xF7, 0xFB));
        p.setFont(pictureFont(19, true));
        p.drawText(QRect(0, 12, width(), 36), Qt::AlignCenter, QStringLiteral("نوع نمودار را انتخاب کنید"));
        button(p, kLineButton, QStringLiteral("نمودار خطی"), false);
        button(p, kCandleButton, QStringLiteral("نمودار شمعی"), true);
        p.setPen(QColor(0xA9, 0xBE, 0xD3));
        p.setFont(pictureFont(14, true));
        // AlignAbsolute keeps AlignRight on the rectangle's right edge; without it, the painter's
        // right-to-left direction would flip it to the left.
        p.drawText(kPriceCaption, Qt::AlignRight | Qt::AlignVCenter | Qt::AlignAbsolute, QStringLiteral("نوع قیمت:"));
        p.drawText(kSpanCaption, Qt::AlignRight | Qt::AlignVCenter | Qt::AlignAbsolute, QStringLiteral("بازه زمانی:"));
    }

private:
    // The rounded rectangle is inset by one pixel so its two-pixel translucent border stays inside
    // r. The title is centred in the area from 80 pixels in to 10 short of the right edge, beside
    // the drawing. save() and restore() keep these pen, brush and font changes out of the rest of
    // paintEvent.
    static void button(QPainter &p, const QRect &r, const QString &title, bool candles)
    {
        p.save();
        QLinearGradient fill(r.topLeft(), r.bottomLeft());
        fill.setColorAt(0, candles ? QColor(0x3B, 0xA7, 0xF0) : QColor(0x4F, 0xD1, 0xC5));
        fill.setColorAt(1, candles ? QColor(0x1E, 0x5F, 0x96) : QColor(0x1F, 0x7F, 0x78));
        p.setPen(QPen(QColor(255, 255, 255, 150), 2));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), 14, 14);
        // A small chart of its kind on the button's left.
        const QRectF icon(r.left() + 14, r.top() + 18, 62, 56);
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (candles) {
            // Each wick starts highs[i] of the icon's height below its top and runs 0.6 of the
            // height down. Each body starts 8 pixels below the wick's top and is 0.35 tall. With
            // the icon 56 high, the second candle's wick spans 19.6 to 53.2 and its body 27.6 to
            // 47.2. Candles stand 15 pixels apart; odd ones are yellow, even ones white.
            const double highs[] = {0.15, 0.35, 0.05, 0.25};
            for (int i = 0; i < 4; ++i) {
                const double x = icon.left() + 8 + i * 15;
                const double top = icon.top() + highs[i] * icon.height();
                p.setPen(QPen(Qt::white, 1.5));
                p.drawLine(QPointF(x, top), QPointF(x, top + 0.6 * icon.height()));
                p.setBrush(i % 2 ? QColor(0xF6, 0xC3, 0x43) : Qt::white);
                p.drawRect(QRectF(x - 4, top + 8, 8, 0.35 * icon.height()));
            }
        } else {
            // NoBrush keeps the open four-point path from being filled with the button's gradient,
            // which is still the current brush.
            QPainterPath line;
            line.moveTo(icon.left(), icon.bottom() - 6);
            line.lineTo(icon.left() + 18, icon.top() + 30);
            line.lineTo(icon.left() + 34, icon.top() + 38);
            line.lineTo(icon.right(), icon.top() + 6);
            p.setBrush(Qt::NoBrush);
            p.drawPath(line);
        }
        p.setPen(Qt::white);
        p.setFont(pictureFont(18, true));
        p.drawText(QRect(r.left() + 80, r.top(), r.width() - 90, r.height()), Qt::AlignCenter, title);
        p.restore();
    }
};

// The combo box is placed at a fixed pixel rectangle on the picture. Its font is handed to look
// rather than set on the box, and the dialog applies look whenever it is shown.
QComboBox *list(QWidget *parent, FirstShowLook &look, const char *name, const QStringList &items, int current,
                const QRect &place)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    box->setCurrentIndex(current);
    box->setEditable(false);
    box->setGeometry(place);
    look.setFont(box, pictureFont(16, true));
    return box;
}

} // namespace

TchartTypeFrm::TchartTypeFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("chartTypeFrm"));
    setWindowTitle(QStringLiteral("نوع نمودار"));
    // Only a title and a close box, no minimise or maximise. The size is fixed because every
    // control is placed in absolute pixels.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(500, 238);

    // Created before the hot spots and lists, so those later children stack above it and receive
    // the clicks.
    Image1 = new ChartTypePicture(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 500, 238);

    Label1 = new qui::HotSpot(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(kLineButton);
    Label8 = new qui::HotSpot(this);
    Label8->setObjectName(QStringLiteral("Label8"));
    Label8->setGeometry(kCandleButton);

    // The price list starts on item 0 and the span list on item 4, its last;
    // startForCurrentCompany falls back to these same indices when a list cannot be found.
    ComboBox2 = list(this, m_look, "ComboBox2", {QStringLiteral("تعدیل نشده"), QStringLiteral("تعدیل شده")}, 0,
                     kPriceList);
    ComboBox1 = list(this, m_look, "ComboBox1",
                     {QStringLiteral("یک  هفته"), QStringLiteral("یک ماهه"), QStringLiteral("سه ماهه"),
                      QStringLiteral("شش ماهه"), QStringLiteral("یک ساله")},
                     4, kSpanList);

    connect(Label1, &qui::HotSpot::clicked, this, &TchartTypeFrm::Label1Click);
    connect(Label8, &qui::HotSpot::clicked, this, &TchartTypeFrm::Label8Click);

    registerHubWindow(HubWindow::ChartKind, this);
}

// The list fonts are applied just before each show; hiding does nothing extra.
void TchartTypeFrm::setVisible(bool visible)
{
    if (visible)
        m_look.apply();
    QDialog::setVisible(visible);
}

TchartTypeFrm::~TchartTypeFrm() = default;

// done() ends exec() with 2000. Closing with the close box gives QDialog's Rejected (0), which
// matches neither choice.
void TchartTypeFrm::Label1Click()
{
    done(LineChart);
}

void TchartTypeFrm::Label8Click()
{
    done(Candlestick);
}

// Esc is accepted and dropped here, so QDialog, which would reject the dialog on it, never sees
// it. Every other key goes to QDialog as usual.
void TchartTypeFrm::keyPressEvent(QKeyEvent *event)
{
    // No key closes the dialog: only its buttons and its close box do.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
