// The main of every test program: GoogleTest's, with the settings a test starts from.
#include <gtest/gtest.h>

#include "support/test_settings.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    lftest::feedArchiveKeys();
    return RUN_ALL_TESTS();
}
