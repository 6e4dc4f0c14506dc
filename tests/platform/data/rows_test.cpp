#include "platform/data/resultset.h"

#include <gtest/gtest.h>

#include <QDate>

using qdata::CellKind;
using qdata::Rows;
using qdata::RowsBuilder;

namespace {

// Two rows of every kind of cell, the second row shorter.
Rows sample()
{
    RowsBuilder b;
    b.beginRow();
    b.text(QByteArrayView("فولاد"));
    b.integer(-42);
    b.real(2.5);
    b.boolean(true);
    b.null();
    b.variant(QVariant(QDate(2024, 3, 20)));
    b.text(QByteArrayView(""));
    b.endRow();
    b.beginRow();
    b.variant(QVariant(QStringLiteral("خودرو")));
    b.variant(QVariant(qint64(7)));
    b.endRow();
    return b.finish();
}

} // namespace

TEST(Rows, CellsReadBackAsTheirQVariants)
{
    const Rows rows = sample();
    ASSERT_TRUE(rows.isCells());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.width(0), 7);
    EXPECT_EQ(rows.width(1), 2);
    struct Case { qsizetype r, c; CellKind kind; QVariant value; int type; };
    const Case cases[] = {
        {0, 0, CellKind::Text, QString::fromUtf8("فولاد"), QMetaType::QString},
        {0, 1, CellKind::Integer, qint64(-42), QMetaType::LongLong},
        {0, 2, CellKind::Real, 2.5, QMetaType::Double},
        {0, 3, CellKind::Bool, true, QMetaType::Bool},
        {0, 4, CellKind::Null, QVariant(), QMetaType::UnknownType},
        {0, 5, CellKind::Other, QDate(2024, 3, 20), QMetaType::QDate},
        {0, 6, CellKind::Text, QString(""), QMetaType::QString},
        {1, 0, CellKind::Text, QString::fromUtf8("خودرو"), QMetaType::QString},
        {1, 1, CellKind::Integer, qint64(7), QMetaType::LongLong},
        {1, 2, CellKind::Null, QVariant(), QMetaType::UnknownType}, // past the end of the row
    };
    for (const Case &c : cases) {
        EXPECT_EQ(rows.kind(c.r, c.c), c.kind) << c.r << "," << c.c;
        const QVariant v = rows.value(c.r, c.c);
        EXPECT_EQ(v.typeId(), c.type) << c.r << "," << c.c;
        EXPECT_EQ(v, c.value) << c.r << "," << c.c;
    }
    EXPECT_EQ(rows.text(0, 0), QByteArrayView("فولاد"));
    EXPECT_TRUE(rows.text(0, 1).isEmpty());
    EXPECT_EQ(rows.integer(0, 1), -42);
    EXPECT_EQ(rows.integer(0, 3), 1);
    EXPECT_DOUBLE_EQ(rows.real(0, 2), 2.5);
    EXPECT_DOUBLE_EQ(rows.real(0, 1), -42.0);
    EXPECT_EQ(rows.real(0, 0), 0.0);
    // Whole rows, as the list form would give them.
    EXPECT_EQ(rows.at(1), (QList<QVariant>{QString::fromUtf8("خودرو"), qint64(7)}));
    EXPECT_EQ(rows.first().size(), 7);
    EXPECT_EQ(rows.last().size(), 2);
    EXPECT_EQ(rows.value(5), QList<QVariant>());
    qsizetype seen = 0;
    for (const QList<QVariant> &row : rows)
        seen += row.size();
    EXPECT_EQ(seen, 9);
}

TEST(Rows, ChangingARowTurnsTheCellsIntoAList)
{
    Rows rows = sample();
    const Rows copy = rows; // shares the cells
    rows[1][1] = QStringLiteral("changed");
    EXPECT_FALSE(rows.isCells());
    EXPECT_EQ(rows.value(1, 1), QVariant(QStringLiteral("changed")));
    EXPECT_EQ(rows.value(0, 0), QVariant(QString::fromUtf8("فولاد")));
    EXPECT_EQ(rows.value(0, 5), QVariant(QDate(2024, 3, 20)));
    // The copy still reads its own cells.
    EXPECT_TRUE(copy.isCells());
    EXPECT_EQ(copy.value(1, 1), QVariant(qint64(7)));
    rows.append({QVariant(1)});
    EXPECT_EQ(rows.size(), 3);
    // The list form answers cell questions with what it can.
    EXPECT_EQ(rows.kind(0, 0), CellKind::Other);
    EXPECT_TRUE(rows.text(0, 0).isEmpty());
    rows.clear();
    EXPECT_TRUE(rows.isEmpty());
}

TEST(Rows, AnEmptyResultHasNoRows)
{
    RowsBuilder b;
    const Rows none = b.finish();
    EXPECT_EQ(none.size(), 0);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(none.value(0, 0), QVariant());
    RowsBuilder one;
    one.beginRow();
    one.endRow();
    const Rows empty = one.finish();
    EXPECT_EQ(empty.size(), 1);
    EXPECT_EQ(empty.width(0), 0);
}

TEST(Rows, OneCharacterTextsReadAsTheirOwnTextAndStayApart)
{
    // Every ASCII character (shared texts), and one- and two-byte UTF-8 that is not ASCII.
    RowsBuilder b;
    b.beginRow();
    for (int c = 0; c < 128; ++c) {
        const char ch = char(c);
        b.text(&ch, 1);
    }
    b.text(QByteArrayView("\xc3\xa9"));
    b.text(QByteArrayView("1 "));
    b.text(QByteArrayView(""));
    b.endRow();
    const Rows rows = b.finish();
    for (int c = 0; c < 128; ++c) {
        const QVariant v = rows.value(0, c);
        ASSERT_EQ(v.typeId(), QMetaType::QString) << c;
        const QString s = v.toString();
        ASSERT_EQ(s.size(), 1) << c;
        EXPECT_EQ(s.at(0).unicode(), char16_t(c));
    }
    EXPECT_EQ(rows.value(0, 128).toString(), QString(QChar(0xe9)));
    EXPECT_EQ(rows.value(0, 129).toString(), QStringLiteral("1 "));
    EXPECT_FALSE(rows.value(0, 130).toString().isNull());
    EXPECT_TRUE(rows.value(0, 130).toString().isEmpty());

    // A text read twice and changed in one place is changed there only.
    QString first = rows.value(0, '1').toString();
    first.append(QLatin1Char('0'));
    EXPECT_EQ(first, QStringLiteral("10"));
    EXPECT_EQ(rows.value(0, '1').toString(), QStringLiteral("1"));
}

// The texts' buffer: an empty text in a result without other text bytes is an
// empty text, not a null one; texts appended past many growths of the buffer,
// and a return to a mark within a row, keep every text as it was written.
TEST(Rows, TextsKeepTheirBytesAcrossTheBuffersGrowthAndMarks)
{
    {
        RowsBuilder b;
        b.beginRow();
        b.text(QByteArrayView(""));
        b.endRow();
        const Rows rows = b.finish();
        EXPECT_EQ(rows.kind(0, 0), CellKind::Text);
        EXPECT_FALSE(rows.text(0, 0).isNull());
        EXPECT_FALSE(rows.value(0, 0).isNull());
        EXPECT_TRUE(rows.value(0, 0).toString().isEmpty());
    }
    RowsBuilder b;
    std::vector<std::string> want;
    for (int r = 0; r < 3000; ++r) {
        b.beginRow();
        // A try at the row that is taken back: its cells and bytes go.
        const RowsBuilder::Mark mark = b.mark();
        b.text(QByteArrayView("dropped text"));
        b.integer(r);
        b.rollback(mark);
        const std::string text = std::to_string(r) + std::string(size_t(r % 37), char('a' + r % 26));
        b.text(text.data(), qsizetype(text.size()));
        b.integer(r);
        b.endRow();
        want.push_back(text);
    }
    const Rows rows = b.finish();
    ASSERT_EQ(rows.size(), 3000);
    for (int r = 0; r < 3000; ++r) {
        ASSERT_EQ(rows.width(r), 2) << r;
        EXPECT_EQ(rows.text(r, 0).toByteArray().toStdString(), want[size_t(r)]) << r;
        EXPECT_EQ(rows.integer(r, 1), r) << r;
    }
}
