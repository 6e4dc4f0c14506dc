#include "platform/data/blockcache.h"
#include "platform/data/resultset.h"

#include <gtest/gtest.h>

#include <cstring>

namespace bc = qdata::blockcache;

// A large block given back is the one the next request of about its size gets,
// its contents writable end to end; small and oversized blocks are not kept.
TEST(BlockCache, KeepsLargeBlocksForTheNextResult)
{
    const size_t size = 1 << 20;
    char *a = static_cast<char *>(bc::take(size));
    std::memset(a, 0x5A, size);
    const size_t before = bc::keptBytes();
    bc::give(a);
    EXPECT_GE(bc::keptBytes(), before + size);
    char *b = static_cast<char *>(bc::take(size - 100));
    EXPECT_EQ(b, a);
    EXPECT_EQ(bc::keptBytes(), before);
    std::memset(b, 0, size - 100);
    // A much smaller request does not take a large block.
    bc::give(b);
    char *small = static_cast<char *>(bc::take(100 * 1024));
    EXPECT_NE(small, b);
    bc::give(small);

    const size_t kept = bc::keptBytes();
    char *tiny = static_cast<char *>(bc::take(64));
    bc::give(tiny);
    EXPECT_EQ(bc::keptBytes(), kept);
    char *huge = static_cast<char *>(bc::take(size_t(200) << 20));
    huge[0] = 1;
    bc::give(huge);
    EXPECT_EQ(bc::keptBytes(), kept);
    EXPECT_LE(bc::keptBytes(), size_t(48) << 20);
}

// Results built on cached blocks read back what was put in, also when the
// blocks come from an earlier result.
TEST(BlockCache, ResultsOnReusedBlocksReadBack)
{
    for (int round = 0; round < 3; ++round) {
        qdata::RowsBuilder b;
        for (int r = 0; r < 20000; ++r) {
            b.beginRow();
            const std::string text = "row " + std::to_string(r + round);
            b.text(text.data(), qsizetype(text.size()));
            b.integer(r * 3 + round);
            b.endRow();
        }
        const qdata::Rows rows = b.finish();
        ASSERT_EQ(rows.size(), 20000);
        for (int r = 0; r < 20000; r += 997) {
            EXPECT_EQ(rows.value(r, 0).toString(), QStringLiteral("row %1").arg(r + round));
            EXPECT_EQ(rows.integer(r, 1), r * 3 + round);
        }
    }
}
