// The colour editor and the stored colours of the chart windows.
#include "clienttestenv.h"

#include "client/company/insindfrm.h"
#include "client/company/navfrm.h"
#include "client/company/ttmfrm.h"
#include "client/core/chartcolorstore.h"
#include "client/core/colorsfrm.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "platform/ui/charts/chart.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// The store's file lies in mainFrm's files_path. SetUp deletes it, so each test starts with no
// stored colours.
QString settingsPath()
{
    return mainFrm->files_path + QStringLiteral("/setting.qvl");
}

// Truncate drops any earlier content. A failing ASSERT here returns only from this helper, not
// from the calling test.
void writeSettings(const QByteArray &text)
{
    QFile f(settingsPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// A missing file gives an empty array, so a test can check that nothing was saved with isEmpty.
QByteArray readSettings()
{
    QFile f(settingsPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The colours come in series-index order, so comparing two vectors checks both the count and the
// order.
std::vector<QColor> colours(const qchart::Chart *chart)
{
    std::vector<QColor> c;
    for (int i = 0; i < chart->seriesCount(); ++i)
        c.push_back(chart->series(i)->color());
    return c;
}

class ChartColors : public ::testing::Test
{
protected:
    // colorsFrm and InsIndFrm are shared windows that outlive each test. The tests recolour them,
    // so SetUp puts back the design colours that the expectations below depend on.
    void SetUp() override
    {
        ClientTestEnv::instance().messages().clear();
        ASSERT_NE(colorsFrm, nullptr);
        ASSERT_NE(InsIndFrm, nullptr);
        QFile::remove(settingsPath());
        // The design colours of the trading-flow lines.
        qchart::Chart *flows = InsIndFrm->DBChart1;
        // Series 0 here is later expected to be saved as $0091593C: the blue byte comes first and
        // the red byte last.
        const QColor design[] = {QColor(0x3C, 0x59, 0x91), QColor(0xFF, 0, 0xFF), QColor(0x2D, 0xD9, 0xD9),
                                 QColor(0xFF, 0, 0)};
        for (int i = 0; i < 4; ++i)
            flows->series(i)->setColor(design[i]);
        // Both weight charts get green and red, which the save writes by name as clGreen;clRed;.
        for (qchart::Chart *weights : {InsIndFrm->DBChart2, InsIndFrm->DBChart3}) {
            weights->series(0)->setColor(QColor(0, 128, 0));
            weights->series(1)->setColor(QColor(255, 0, 0));
        }
    }

    void TearDown() override
    {
        // Without this reset, a chooser lambda left by one test would answer the colour dialog in
        // the next one.
        colorsFrm->colorChooser = nullptr;
        colorsFrm->close();
    }
};

} // namespace

TEST_F(ChartColors, StoredValuesOfAnEarlierReleaseLoad)
{
    // Written by hand in the stored form: names, "$" values, system colours,
    // fewer and more pieces than series, and pieces that are no colour.
    writeSettings("[InsIndFrm]\r\n"
                  "color_DBChart1=clBlue;$0000FF00;\r\n"
                  "color_DBChart2=clBtnFace;$FF00000D;clLime;\r\n"
                  "color_DBChart3=$00ZZ0000;clDefault;\r\n"
                  "[ttmFrm]\r\n"
                  "color_DBChart1=$00CBC0FF;\r\n");
    // Pieces split on ';' go to series by position. The hex values keep red in the lowest byte:
    // $0000FF00 gives (0,255,0) and $00CBC0FF gives (255,192,203). DBChart1 gets only two pieces,
    // so series 2 and 3 keep their design colours.
    mainFrm->loadChartColor(InsIndFrm);
    EXPECT_EQ(colours(InsIndFrm->DBChart1),
              (std::vector<QColor>{QColor(0, 0, 255), QColor(0, 255, 0), QColor(0x2D, 0xD9, 0xD9), QColor(255, 0, 0)}));
    // Two series: the third piece is ignored.
    EXPECT_EQ(colours(InsIndFrm->DBChart2), (std::vector<QColor>{QColor(240, 240, 240), QColor(0, 120, 215)}));
    // Neither piece is a colour: the design colours stay.
    EXPECT_EQ(colours(InsIndFrm->DBChart3), (std::vector<QColor>{QColor(0, 128, 0), QColor(255, 0, 0)}));
    ASSERT_NE(ttmFrm, nullptr);
    // Each load reads only the section of the window it is given, so the ttmFrm section applies
    // only here.
    mainFrm->loadChartColor(ttmFrm);
    EXPECT_EQ(ttmFrm->DBChart1->series(0)->color(), QColor(255, 192, 203));
}

TEST_F(ChartColors, SavingFromTheIntrinsicValueEditorWritesTheOtherWindows)
{
    ASSERT_NE(NAVFrm, nullptr);
    // The editor lists this chart's three series by their legend text. Label2Click recolours the
    // selected series through colorChooser, and Label3Click saves and closes.
    colorsFrm->activeChart = NAVFrm->DBChart1;
    colorsFrm->show();
    ASSERT_EQ(colorsFrm->ComboBoxEx1->count(), 3);
    EXPECT_EQ(colorsFrm->ComboBoxEx1->itemText(0), QStringLiteral("ارزش ذاتی سهام"));
    colorsFrm->colorChooser = [](const QColor &) { return std::optional<QColor>(QColor(0, 0, 128)); };
    colorsFrm->Label2Click();
    EXPECT_EQ(NAVFrm->DBChart1->series(0)->color(), QColor(0, 0, 128));
    // This change is made after the editor opened, so the saved text shows that the save reads the
    // live colours of InsIndFrm.
    InsIndFrm->DBChart1->series(1)->setColor(QColor(0x12, 0x34, 0x56));
    colorsFrm->Label3Click();
    EXPECT_FALSE(colorsFrm->isVisible());
    const QString text = QString::fromUtf8(readSettings());
    // The edited NAVFrm chart gets no section of its own. Only the InsIndFrm, ttmFrm and forushFrm
    // sections are written.
    EXPECT_FALSE(text.contains(QStringLiteral("NAVFrm"), Qt::CaseInsensitive));
    EXPECT_FALSE(text.contains(QStringLiteral("clNavy")));
    EXPECT_TRUE(text.contains(QStringLiteral("[InsIndFrm]")));
    // Series 1 was set to 0x12,0x34,0x56 and is written $00563412. Pure red has a name and is
    // written clRed. Every piece ends with ';'.
    EXPECT_TRUE(text.contains(QStringLiteral("color_DBChart1=$0091593C;$00563412;$00D9D92D;clRed;")));
    EXPECT_TRUE(text.contains(QStringLiteral("color_DBChart2=clGreen;clRed;")));
    EXPECT_TRUE(text.contains(QStringLiteral("[ttmFrm]")));
    EXPECT_TRUE(text.contains(QStringLiteral("[forushFrm]")));
    // The sections come in the order of the save.
    EXPECT_LT(text.indexOf(QStringLiteral("[InsIndFrm]")), text.indexOf(QStringLiteral("[ttmFrm]")));
    EXPECT_LT(text.indexOf(QStringLiteral("[ttmFrm]")), text.indexOf(QStringLiteral("[forushFrm]")));
    // A restart reads the recoloured line back.
    InsIndFrm->DBChart1->series(1)->setColor(Qt::black);
    // Reloading from the file overwrites the black set just before with the stored colour.
    mainFrm->applyChartColorsHandler();
    EXPECT_EQ(InsIndFrm->DBChart1->series(1)->color(), QColor(0x12, 0x34, 0x56));
}

TEST_F(ChartColors, EscKeepsTheChangeAndTheNextUndoReturnsToIt)
{
    qchart::Chart *chart = InsIndFrm->DBChart1;
    colorsFrm->activeChart = chart;
    colorsFrm->show();
    // The change handler is called directly so that series 2 is the selection when Label2Click
    // runs.
    colorsFrm->ComboBoxEx1->setCurrentIndex(2);
    colorsFrm->ComboBoxEx1Change();
    colorsFrm->colorChooser = [](const QColor &) { return std::optional<QColor>(QColor(1, 2, 3)); };
    colorsFrm->Label2Click();
    // Esc closes without saving, but the colour already applied stays on the chart.
    QTest::keyClick(colorsFrm, Qt::Key_Escape);
    EXPECT_FALSE(colorsFrm->isVisible());
    EXPECT_EQ(chart->series(2)->color(), QColor(1, 2, 3));
    EXPECT_TRUE(readSettings().isEmpty());
    // Reopened: that colour is the one undo returns to.
    colorsFrm->show();
    chart->series(2)->setColor(QColor(9, 9, 9));
    chart->series(0)->setVisible(false);
    colorsFrm->Label5Click();
    EXPECT_EQ(chart->series(2)->color(), QColor(1, 2, 3));
    EXPECT_TRUE(chart->series(0)->isVisible());
    // A cancelled dialog changes nothing.
    colorsFrm->show();
    // An empty optional stands for a cancelled dialog, so the series keeps its design colour.
    colorsFrm->colorChooser = [](const QColor &) { return std::optional<QColor>(); };
    colorsFrm->Label2Click();
    EXPECT_EQ(chart->series(0)->color(), QColor(0x3C, 0x59, 0x91));
}

TEST_F(ChartColors, SeriesWithoutLegendTextAndChartsWithoutSeries)
{
    // A series with no legend text still gets a combo entry, with empty text.
    qchart::Chart bare;
    bare.setObjectName(QStringLiteral("BareChart"));
    bare.addLine(QStringLiteral("Series1"), QString(), QColor(10, 20, 30));
    colorsFrm->activeChart = &bare;
    colorsFrm->show();
    ASSERT_EQ(colorsFrm->ComboBoxEx1->count(), 1);
    EXPECT_TRUE(colorsFrm->ComboBoxEx1->itemText(0).isEmpty());
    colorsFrm->colorChooser = [](const QColor &) { return std::optional<QColor>(QColor(200, 0, 0)); };
    colorsFrm->Label2Click();
    EXPECT_EQ(bare.series(0)->color(), QColor(200, 0, 0));
    // The editor is closed before the next chart, so the next show lists the new chart's series.
    colorsFrm->close();

    // An empty chart after it: nothing listed, nothing kept to undo, undo harmless.
    qchart::Chart empty;
    colorsFrm->activeChart = &empty;
    colorsFrm->show();
    EXPECT_EQ(colorsFrm->ComboBoxEx1->count(), 0);
    // With no series, oldColor stays empty. Label2Click and Label5Click find nothing to change,
    // and Label5Click still closes the editor.
    EXPECT_TRUE(colorsFrm->oldColor.isEmpty());
    colorsFrm->Label2Click();
    colorsFrm->Label5Click();
    EXPECT_FALSE(colorsFrm->isVisible());
    // Both charts live on the stack, so the editor must not keep a pointer to them once the test
    // ends.
    colorsFrm->activeChart = nullptr;
}

TEST_F(ChartColors, AnUnreadableFileNeverStopsStartUp)
{
    // Seven header bytes followed by 300 bytes that are not in the stored text form.
    writeSettings(QByteArray("\xFF\xFE[\x00I\x00n", 7) + QByteArray(300, '\x01'));
    QSignalSpy finished(mainFrm, &TmainFrm::startupFinished);
    // Even with this file, startup must emit startupFinished exactly once and leave the design
    // colours in place.
    mainFrm->afterSignIn();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(colours(InsIndFrm->DBChart1).at(0), QColor(0x3C, 0x59, 0x91));
    // The chart window still opens and draws with its design colours.
    chartcolors::load(*InsIndFrm, settingsPath());
    EXPECT_EQ(colours(InsIndFrm->DBChart1).at(3), QColor(255, 0, 0));
}
