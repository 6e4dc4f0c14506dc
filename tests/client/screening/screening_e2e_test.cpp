// The screening window against the real server: opened from the main window's
// hot spot, criteria changed, reloaded, rows and marks compared with the
// database, sorted, and exported in both formats.
#include "clienttestenv.h"
#include "whilemodal.h"

#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "client/core/startfrm.h"
#include "client/screening/quarvelfrm.h"
#include "client/screening/tessavarmarks.h"
#include "common/pdate.h"
#include "common/tessavarsql.h"
#include "platform/data/dataset.h"
#include "platform/data/datasetmodel.h"
#include "platform/ui/waitbox.h"
#include "screeningfixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

const QString kMark = QString(QChar(0x00A0));

class ScreeningEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClientTestEnv &env = ClientTestEnv::instance();
        ASSERT_NE(QuarvelFrm, nullptr) << "the screening window is created with the program";
        db = &env.database();
        env.setSetting(QStringLiteral("Export/CreditLine"), QStringLiteral("آزمون خط اعتبار"));
        env.messages().clear();
    }

    // Runs `steps` while the window is up, opened modally from the main
    // window's hot spot, then closes it.
    void whileOpen(const std::function<void()> &steps)
    {
        // The steps run once the show's two applies are done: the wait box is
        // gone and the one-shot timer has fired.
        EXPECT_TRUE(whileModal(QuarvelFrm, [] { mainFrm->Label6Click(); }, steps, [] {
            return !qui::activeHandle() && !QuarvelFrm->Timer1->isActive() && ds().Active();
        }));
        EXPECT_FALSE(QuarvelFrm->isVisible());
    }

    static qdata::DataSet &ds() { return DmServer->TessavarClientDataSet; }

    // The rows the database gives for the window's present criteria.
    qdata::ResultSet databaseRows() const
    {
        const QString condition = make_tessavar_sql(QuarvelFrm->criteria());
        QList<ParamPair> pairs;
        setTessavarPairs(pairs, condition, QuarvelFrm->thresholds());
        qmysql::Params params;
        for (const ParamPair &p : pairs) {
            if (!p.first.isEmpty())
                params.append({p.first, tessavarNumericParams().contains(p.first) ? QVariant(p.second.toInt())
                                                                                   : QVariant(p.second)});
        }
        return db->query(tessavarStatement(condition), params);
    }

    // How many of the database rows the window's filter keeps.
    int expectedShown(const qdata::ResultSet &rows) const
    {
        const tessavar::FilterSettings settings = QuarvelFrm->filterSettings();
        int n = 0;
        for (const QList<QVariant> &row : rows.rows) {
            const auto reader = [&](QStringView name) {
                for (int c = 0; c < rows.columns.size(); ++c)
                    if (rows.columns[c].name.compare(name, Qt::CaseInsensitive) == 0)
                        return row[c];
                return QVariant();
            };
            if (tessavar::acceptsRow(reader, settings))
                ++n;
        }
        return n;
    }

    void expectShownMatchesTheDatabase(const char *step)
    {
        const qdata::ResultSet rows = databaseRows();
        ASSERT_FALSE(rows.rows.isEmpty()) << step;
        EXPECT_EQ(QuarvelFrm->Label5->text().toInt(), expectedShown(rows)) << step;
        EXPECT_EQ(ds().RecordCount(), QuarvelFrm->Label5->text().toInt()) << step;
        ds().SetFiltered(false);
        EXPECT_EQ(ds().RecordCount(), rows.rows.size()) << step;
        ds().SetFiltered(true);
    }

    TestDatabase *db = nullptr;
};

TEST_F(ScreeningEndToEnd, ScreensSortsAndExportsTheDemoMarket)
{
    QTemporaryDir dir;
    whileOpen([&] {
        // The defaults, applied twice by the show.
        expectShownMatchesTheDatabase("defaults");
        ASSERT_GT(ds().RecordCount(), 0);

        // Marks agree with the stored flags on every shown row.
        for (int r = 0; r < ds().RecordCount(); ++r) {
            const bool tick = ds().TextAt(r, ds().FieldIndex(u"TTM_tick")) == QLatin1String("1");
            EXPECT_EQ(ds().TextAt(r, ds().FieldIndex(u"ttm_tick_calc")), tick ? kMark : QString()) << r;
            // The default condition asks for the quarterly growth of the last quarter.
            EXPECT_EQ(ds().TextAt(r, ds().FieldIndex(u"canslim_tick_calc")), kMark) << r;
        }

        // Wider criteria: total sales off, base market on, non-judgeable kept.
        QuarvelFrm->CheckBox5->setChecked(false);
        QuarvelFrm->CheckBox3->setChecked(false);
        QTest::mouseClick(QuarvelFrm->findChild<QWidget *>(QStringLiteral("Label14")), Qt::LeftButton);
        expectShownMatchesTheDatabase("without total sales and quarterly growth");
        EXPECT_FALSE(DmServer->TessavarSqlServerMethod.SqlText().contains(QStringLiteral("Tadil_diff")));
        for (int n = 3; n <= 10; ++n)
            EXPECT_TRUE(DmServer->TessavarSqlServerMethod.Pair(n).first.isEmpty()) << n;
        const int before = QuarvelFrm->Label5->text().toInt();
        QuarvelFrm->CheckBox9->setChecked(true);
        QuarvelFrm->CheckBox12->setChecked(true);
        expectShownMatchesTheDatabase("with the base market");
        EXPECT_GE(QuarvelFrm->Label5->text().toInt(), before);

        // The total-sales percentage sorts by number.
        QuarvelFrm->titleClick(9);
        double last = -1e300;
        for (int r = 0; r < ds().RecordCount(); ++r) {
            const double v = ds().ValueAt(r, ds().FieldIndex(u"tadil_diff_calc2")).toDouble();
            EXPECT_GE(v, last) << r;
            last = v;
        }

        // Both formats, read back by the python readers.
        const QStringList order = [] {
            QStringList out;
            for (int r = 0; r < ds().RecordCount(); ++r)
                out << ds().TextAt(r, ds().FieldIndex(u"namad"));
            return out;
        }();
        for (const char *name : {"tessavar.xlsx", "tessavar.xls"}) {
            const QString path = dir.filePath(QString::fromLatin1(name));
            QuarvelFrm->chooseExportPath = [path] { return path; };
            ClientTestEnv::instance().messages().clear();
            QTest::mouseClick(QuarvelFrm->findChild<QWidget *>(QStringLiteral("Label12")), Qt::LeftButton);
            EXPECT_EQ(ClientTestEnv::instance().messages().countContaining(QStringLiteral("ذخیره گردید")), 1) << name;
            QString error;
            const QJsonObject sheet = screeningtest::readSheet(path, &error);
            ASSERT_TRUE(error.isEmpty()) << error.toStdString();
            const QJsonObject cells = sheet.value("cells").toObject();
            EXPECT_EQ(cells.value("A1").toString(),
                      QStringLiteral("Tessavar سهام در تاریخ: ") + GerToPersian(startFrm->interntetTime))
                << name;
            EXPECT_EQ(cells.value("A2").toString(), QStringLiteral("آزمون خط اعتبار")) << name;
            for (int i = 0; i < order.size(); ++i) {
                const QString row = QString::number(4 + i);
                EXPECT_EQ(cells.value("B" + row).toString(), order[i]) << name << " " << i;
                const bool tick = ds().TextAt(i, ds().FieldIndex(u"ttm_tick_calc")) == kMark;
                EXPECT_EQ(cells.value("C" + row).toString(), tick ? QStringLiteral("*") : QString()) << name << " " << i;
            }
            EXPECT_TRUE(cells.value("A" + QString::number(4 + order.size()))
                            .toString()
                            .startsWith(QStringLiteral("شرکتهای فوق")))
                << name;
        }
    });
    EXPECT_FALSE(DmServer->companyCTbl.Filtered());
}

// The reload sends its query before the wait box is shown, and the dataset's
// open takes that reply: the server is asked once a reload, for criteria old
// and new, and the rows are those of the criteria asked.
TEST_F(ScreeningEndToEnd, AReloadAsksTheServerOnce)
{
    const auto screeningCalls = [] {
        return ClientTestEnv::instance().server().log().count(QStringLiteral(" GetTableTessavar1 "));
    };
    // The server writes its line as it answers: wait for it a little.
    const auto settledCalls = [&](qsizetype expected) {
        for (int i = 0; i < 200 && screeningCalls() < expected; ++i)
            QTest::qWait(5);
        QTest::qWait(20); // room for a second request, were one sent
        return screeningCalls();
    };
    whileOpen([&] {
        const std::function<void()> changes[] = {
            [] {},
            [] { QuarvelFrm->CheckBox3->setChecked(false); },
            [] { QuarvelFrm->CheckBox9->setChecked(true); },
            [] { QuarvelFrm->SpinEdit1->setValue(QuarvelFrm->SpinEdit1->value() + 5); },
        };
        for (size_t i = 0; i < std::size(changes); ++i) {
            changes[i]();
            const qsizetype before = settledCalls(0);
            QuarvelFrm->Button1Click();
            EXPECT_EQ(settledCalls(before + 1), before + 1) << "reload " << i;
            expectShownMatchesTheDatabase("after the reload");
        }
    });
}

} // namespace
