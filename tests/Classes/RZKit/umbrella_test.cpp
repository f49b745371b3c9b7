#include <gtest/gtest.h>

#include "RZKit/RZKit.h"

// The umbrella header stands on its own.
TEST(RZKitUmbrella, Compiles) { EXPECT_EQ(razorbill::kRZLanguageChinese, 2); }
