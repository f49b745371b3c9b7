#include "RZKit/RZKit.h"

#include <gtest/gtest.h>

// The umbrella header stands on its own.
TEST(RZKitUmbrella, Compiles) { EXPECT_EQ(razorbill::kRZLanguageChinese, 2); }
