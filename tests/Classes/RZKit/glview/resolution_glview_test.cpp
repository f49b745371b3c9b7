#include <gtest/gtest.h>

#include "RZKit/RZSupport/RZPlatformInfo.h"
#include "RZKit/RZSupport/RZResolutionHelper.h"
#include "engine/engine.h"
#include "support/gl_fixture.h"

using namespace engine;
using namespace razorbill;

namespace {

// The frame comes from the real GL view once the platform view exists. In a program of its
// own: the view lives for the process, and the other tests need a process without one.
TEST(ResolutionGLView, FitsTheFrameOfTheRealGLView) {
    RZPlatformInfo::reset();
    RZResolutionHelper::purgeResolutionHelper();
    ASSERT_NE(lftest::HeadlessGL::view(960, 640), nullptr);
    EXPECT_TRUE(RZPlatformInfo::getFrameSize().equals(CCSize(960, 640)));
    RZResolutionHelper* helper = RZResolutionHelper::sharedResolutionHelper();
    EXPECT_EQ(helper->getResolutionType(), 3);
    EXPECT_EQ(helper->getFitContentScale(), 2.0f);
    EXPECT_TRUE(helper->getDesignResolution().equals(CCSize(480, 320)));
    EXPECT_EQ(helper->getSearchPatch()->getString(), "640x960");
    RZResolutionHelper::purgeResolutionHelper();
    CCPoolManager::purgePoolManager();
}

}  // namespace
