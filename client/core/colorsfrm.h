#pragma once

#include <QColor>
#include <QDialog>
#include <QList>

#include <functional>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;

namespace qchart {
class Chart;
}
namespace qui {
class HotSpot;
}

// The colour editor of the chart windows: the series of the active chart, a
// swatch that opens the colour dialog, save (the chart windows' colours into
// "setting.qvl") and undo. Every chart window's colour button opens it.
class TcolorsFrm final : public QDialog
{
    Q_OBJECT

public:
    explicit TcolorsFrm(QWidget *parent = nullptr);
    ~TcolorsFrm() override;
    Q_DISABLE_COPY_MOVE(TcolorsFrm)

    QFrame *TitlePanel;
    QFrame *Panel1;
    QComboBox *ComboBoxEx1;    // the series, by legend text
    QLabel *Label2;            // the swatch
    qui::HotSpot *Label3;      // save and close
    qui::HotSpot *Label5;      // undo and close

    qchart::Chart *activeChart = nullptr;
    QList<QColor> oldColor;
    QList<bool> oldVisible;

    // Asks for a colour starting from the given one; nullopt when cancelled.
    // Tests answer here; otherwise Qt's colour dialog asks.
    std::function<std::optional<QColor>(const QColor &)> colorChooser;

    // Handlers, callable by tests.
    void FormShow();
    void ComboBoxEx1Change();
    void Label2Click();
    void Label3Click();
    void Label5Click();

    // The windows whose colours a save writes, in order (the comparison
    // charts, trading flows, profit trend and monthly sales).
    static QList<QWidget *> savedWindows();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showSwatch(const QColor &colour);
};
