#pragma once

#include <QList>
#include <QWidget>

class QLabel;
namespace qui {
class HotSpot;
}

// The title panel that the PDF viewer, the picture window, the version window
// and the chart windows share: 73 pixels high in amber, a centred bold title,
// a picture at each side and 120 by 35 hot spots at its left end, each drawn
// as a button with its caption.
class TTitlePanel final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int PanelHeight = 73;
    static constexpr int HotSpotWidth = 120;
    static constexpr int HotSpotHeight = 35;

    explicit TTitlePanel(QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(TTitlePanel)

    // The title's label, placed and elided for the panel's width. A panel not
    // on screen places it when it shows or when this is asked for.
    QLabel *titleLabel() const;
    // The whole title; the label shows it elided when the panel is too narrow.
    QString title() const { return m_titleText; }
    void setTitle(const QString &title);

    // A hot spot at the left end: the first one at the far left, each further
    // one beside the one before. `name` becomes its object name.
    qui::HotSpot *addHotSpot(const QString &name, const QString &caption, const QString &hint = {});

    // The panel's colour, $01C9F3 (red F3, green C9, blue 01).
    static QColor panelColor();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Places the title now when the panel is on screen, else when it shows:
    // measuring it loads the title's font, which a window made at start and
    // not shown yet does not need.
    void placeTitle();
    void layOutTitle();
    int spotsEnd() const;

    struct Spot
    {
        qui::HotSpot *spot;
        QString caption;
    };
    QLabel *m_title;
    QString m_titleText;
    QList<Spot> m_spots;
    bool m_titlePending = false;
};

// Lays out a sizeable window with a title panel: the panel on top, `content`
// filling the rest; minimum 700 by 500.
void layOutTitledWindow(QWidget *window, TTitlePanel *panel, QWidget *content);
