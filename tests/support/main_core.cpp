#include <gtest/gtest.h>

#include <cstdlib>
#include <QCoreApplication>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Where the sources and the build are, for tests that need files of either.
    setenv("QUARVEL_SOURCE_DIR", QUARVEL_TEST_SOURCE_DIR, 0);
    setenv("QUARVEL_BINARY_DIR", QUARVEL_TEST_BINARY_DIR, 0);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
