// The hub's candlestick choice starts the chart viewer with its arguments.

#include "hubtestutil.h"

#include "client/company/chartviewerstart.h"
#include "client/company/propfrm.h"
#include "client/company/prophubwindows.h"
#include "common/settings.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The arguments are the symbol, a day count for the span, "no_url", "offline", the host, the
// server type, and "real" for kind 0 or an empty string for kind 1. Span indexes 0 to 4 map to 7,
// 30, 90, 180 and 360. Out-of-range spans such as -1 and 9 both give 360.
TEST(ChartViewerStart, ArgumentsForTheSpanAndThePriceKind)
{
    struct Case
    {
        int span;
        int kind;
        const char *host;
        const char *path;
        QStringList expected;
    };
    const Case cases[] = {
        {0, 0, "srv.example", "Internet", {"فولاد", "7", "no_url", "offline", "srv.example", "Internet", "real"}},
        {1, 1, "10.1.2.3", "Internet", {"فولاد", "30", "no_url", "offline", "10.1.2.3", "Internet", ""}},
        {2, 0, "h", "Local", {"فولاد", "90", "no_url", "offline", "h", "Local", "real"}},
        {3, 1, "h", "Internet", {"فولاد", "180", "no_url", "offline", "h", "Internet", ""}},
        {4, 0, "h", "Internet", {"فولاد", "360", "no_url", "offline", "h", "Internet", "real"}},
        {-1, 0, "h", "Internet", {"فولاد", "360", "no_url", "offline", "h", "Internet", "real"}},
        {9, 1, "h", "Internet", {"فولاد", "360", "no_url", "offline", "h", "Internet", ""}},
    };
    for (const Case &c : cases) {
        // The span and kind are streamed after the check, so a failure names its case.
        EXPECT_EQ(ChartViewerStart::arguments(QStringLiteral("فولاد"), c.span, c.kind, QLatin1String(c.host),
                                              QLatin1String(c.path)),
                  c.expected)
            << c.span << " " << c.kind;
    }
    // A symbol with blanks or quotes stays one argument.
    EXPECT_EQ(ChartViewerStart::arguments(QStringLiteral("a \"b\" ;c"), 4, 0, QStringLiteral("h"), QStringLiteral("Internet"))
                  .first(),
              QStringLiteral("a \"b\" ;c"));
}

// The chart-kind dialog stand-in: its two lists, and the candlestick result
// as soon as it shows.
class ChartKindDialog : public QDialog
{
public:
    // It has five span entries and two kind entries, matching the indexes 0 to 4 and 0 to 1 that
    // arguments maps. The object names are the ones the hub's dialog is given.
    ChartKindDialog()
    {
        span = new QComboBox(this);
        span->setObjectName(QStringLiteral("ComboBox1"));
        span->addItems({"w", "m", "3m", "6m", "y"});
        kind = new QComboBox(this);
        kind->setObjectName(QStringLiteral("ComboBox2"));
        kind->addItems({"u", "a"});
    }
    QComboBox *span;
    QComboBox *kind;
    // Each test sets this to QDialog::Rejected or to ChartKindWebPage to choose the hub's branch.
    int result = TpropFrm::ChartKindWebPage;

protected:
    void showEvent(QShowEvent *event) override
    {
        QDialog::showEvent(event);
        // The zero-delay timer calls done(result) once the event loop resumes, so a modal run
        // returns this result without any user input.
        QTimer::singleShot(0, this, [this] { done(result); });
    }
};

class HubChartViewer : public ::testing::Test
{
protected:
    // A temporary ini names the viewer program. The company, server type and database host feed
    // the arguments, and the dialog is registered as the chart-kind window. The recording starter
    // returns startSucceeds in place of launching a process. The hub is built last, after all of
    // this is in place.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString ini = m_dir.filePath(QStringLiteral("quarvel.ini"));
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[ChartViewer]\nProgram=/opt/quarvel/zentorav\n");
        f.close();
        Settings::setFile(ini);
        program.main().namad_name = QStringLiteral("فولاد");
        program.main().Server_type = QStringLiteral("Internet");
        program.dm().SQLConnection.setHostName(QStringLiteral("data.example"));
        registerHubWindow(HubWindow::ChartKind, &dialog);
        ChartViewerStart::setStarter([this](const QString &prog, const QStringList &args) {
            started.append({prog, args});
            return startSucceeds;
        });
        hub = std::make_unique<TpropFrm>();
    }
    // The steps undo SetUp in reverse. An empty starter restores the default, and clearing the
    // settings file stops later tests from reading an ini that QTemporaryDir deletes.
    void TearDown() override
    {
        hub.reset();
        registerHubWindow(HubWindow::ChartKind, nullptr);
        ChartViewerStart::setStarter({});
        Settings::setFile(QString());
    }

    QTemporaryDir m_dir;
    hubtest::Program program;
    // Members are destroyed in reverse order, so the hub would go before the dialog even without
    // the reset in TearDown.
    ChartKindDialog dialog;
    std::unique_ptr<TpropFrm> hub;
    QList<QPair<QString, QStringList>> started;
    bool startSucceeds = true;
};

TEST_F(HubChartViewer, TheCandlestickChoiceStartsTheViewerWithTheDialogsLists)
{
    dialog.span->setCurrentIndex(2);
    dialog.kind->setCurrentIndex(1);
    hub->Button4Click();
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0].first, QStringLiteral("/opt/quarvel/zentorav"));
    // Span index 2 gives "90" and kind 1 gives the empty last argument. The host comes from the
    // SQL connection.
    EXPECT_EQ(started[0].second, (QStringList{"فولاد", "90", "no_url", "offline", "data.example", "Internet", ""}));
    EXPECT_TRUE(program.messages.isEmpty());
}

TEST_F(HubChartViewer, OtherResultsStartNothingAndAFailedStartIsReported)
{
    // A rejected dialog must launch nothing.
    dialog.result = QDialog::Rejected;
    hub->Button4Click();
    EXPECT_TRUE(started.isEmpty());

    dialog.result = TpropFrm::ChartKindWebPage;
    startSucceeds = false;
    hub->Button4Click();
    ASSERT_EQ(started.size(), 1);
    ASSERT_EQ(program.messages.size(), 1);
    EXPECT_EQ(program.messages[0].kind, qui::MessageKind::Error);
    // A failed start gives one error message that names the program path.
    EXPECT_TRUE(program.messages[0].text.contains(QStringLiteral("/opt/quarvel/zentorav")));
}

TEST_F(HubChartViewer, WithoutTheSettingTheViewerBesideTheProgramIsStarted)
{
    Settings::setFile(QString());
    // Without the setting, the program falls back to "zentorav" in the application's own
    // directory.
    EXPECT_EQ(ChartViewerStart::program(), QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("zentorav")));
}

} // namespace
