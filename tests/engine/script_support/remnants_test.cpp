/*
 * Checks small engine pieces one at a time: script handler entries, shared-object teardown,
 * armature deltas, type hashes and named components. Nothing is drawn, and each test stands alone.
 * Handler entries and components are reference counted, while the armature data lives on the
 * stack. The local component subclass counts its callbacks, so the last test can tell when the
 * container calls them.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "engine/CCDirector.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/draw_nodes/CCDrawingPrimitives.h"
#include "engine/script_support/CCScriptSupport.h"
#include "engine/script_support/TypeInfo.h"
#include "engine/support/armature/CCBaseData.h"
#include "engine/support/component/CCComponent.h"
#include "engine/support/user_default/CCUserDefault.h"

using namespace engine;

namespace {

TEST(EngineRemnantsTest, NoScriptEngineIsEverInstalled) {
    EXPECT_EQ(CCScriptEngineManager::sharedManager()->getScriptEngine(), nullptr);
    CCTouchScriptHandlerEntry* first = CCTouchScriptHandlerEntry::create(7, true, -3, true);
    CCScriptHandlerEntry* second = CCScriptHandlerEntry::create(0);
    // Both entry types draw on the same counter, so the two create calls must stay adjacent: an
    // entry made in between would widen the gap beyond 1.
    EXPECT_EQ(second->getEntryId(), first->getEntryId() + 1) << "ids come from one counter";
    EXPECT_GE(first->getEntryId(), 1);
    EXPECT_TRUE(first->isMultiTouches());
    EXPECT_EQ(first->getPriority(), -3);
    EXPECT_TRUE(first->getSwallowsTouches());
    first->retain();
    first->release();
}

TEST(EngineRemnantsTest, DrawingPrimitivesFreeSafelyAnyNumberOfTimes) {
    ccDrawFree();
    // The second call runs with nothing left to free and must still return normally.
    ccDrawFree();
    EXPECT_FALSE(ccDrawIsInitialized());
    CCUserDefault::purgeSharedUserDefault();
    EXPECT_EQ(CCUserDefault::sharedUserDefault(), nullptr);
}

TEST(EngineRemnantsTest, SubtractTakesTheShortWayRoundWithLimit) {
    CCBaseData from, to, delta;
    // The raw skew difference is 3 - (-3) = 6, more than half a turn. With the limit on, a full
    // turn comes off: 6 - 6.2831855 = -0.2831855. skewY is the mirror case, -6 + 6.2831855.
    from.skewX = -3;
    to.skewX = 3;
    from.skewY = 3;
    to.skewY = -3;
    to.x = 10;
    from.scaleX = 1;
    to.scaleX = 3;
    delta.subtract(&from, &to, true);
    EXPECT_NEAR(delta.skewX, -0.2831855f, 1e-6);
    EXPECT_NEAR(delta.skewY, 0.2831855f, 1e-6);
    EXPECT_FLOAT_EQ(delta.x, 10);
    EXPECT_FLOAT_EQ(delta.scaleX, 2);
    EXPECT_FALSE(delta.isUseColorInfo);
    EXPECT_EQ(delta.a, 0);

    CCBaseData unlimited;
    unlimited.subtract(&from, &to, false);
    // Without the limit the plain difference of 6 stays.
    EXPECT_FLOAT_EQ(unlimited.skewX, 6);

    // Colour in either end makes a colour delta; the tween rotation turns both skews.
    to.isUseColorInfo = true;
    to.setColor(ccc4(10, 20, 30, 40));
    // The rotation is added to skewX and taken from skewY: 6 + 0.5 = 6.5 and -6 - 0.5 = -6.5.
    to.tweenRotate = 0.5f;
    CCBaseData coloured;
    coloured.subtract(&from, &to, false);
    EXPECT_TRUE(coloured.isUseColorInfo);
    // The untouched end counts as opaque white, so channel deltas start from 255 and may be
    // negative.
    EXPECT_EQ(coloured.r, 10 - 255);
    EXPECT_EQ(coloured.a, 40 - 255);
    EXPECT_FLOAT_EQ(coloured.skewX, 6.5f);
    EXPECT_FLOAT_EQ(coloured.skewY, -6.5f);

    CCBaseData copy;
    copy.copy(&to);
    EXPECT_EQ(copy.getColor().g, 20);
    EXPECT_TRUE(copy.isUseColorInfo);
}

TEST(EngineRemnantsTest, TypeHashFollowsTheNameCaseBlind) {
    EXPECT_EQ(getHashCodeByString(""), 0u);
    EXPECT_EQ(getHashCodeByString("a"), 65u);
    // Each step multiplies the hash so far and then xors in the upper-case character: 'a' gives
    // 65, then 'b' contributes 66. Unsigned arithmetic wraps on overflow.
    EXPECT_EQ(getHashCodeByString("ab"), (65u * 16777619u) ^ 66u);
    EXPECT_EQ(getHashCodeByString("Ab"), getHashCodeByString("aB"));
    EXPECT_EQ(classTypeInfo<CCNode>(), classTypeInfo<CCNode>());
    EXPECT_NE(classTypeInfo<CCNode>(), classTypeInfo<CCObject>());

    // Script bindings find the director by its type.
    TypeInfo* director = CCDirector::sharedDirector();
    EXPECT_EQ(static_cast<unsigned int>(director->getClassTypeInfo()),
              getHashCodeByString(typeid(CCDirector).name()));
}

class CountingComponent : public CCComponent {
public:
    static CountingComponent* make(const char* name) {
        CountingComponent* component = new CountingComponent();
        component->setName(name);
        component->autorelease();
        return component;
    }
    void onEnter() override { ++entered; }
    void onExit() override { ++exited; }
    void update(float) override { ++updates; }
    int entered = 0, exited = 0, updates = 0;
};

TEST(EngineRemnantsTest, ComponentsByNameOncePerName) {
    CCComponentContainer container(nullptr);
    EXPECT_TRUE(container.isEmpty());
    CountingComponent* a = CountingComponent::make("a");
    CountingComponent* again = CountingComponent::make("a");
    // This reference keeps the counters readable after the container has let go of the component.
    a->retain();
    EXPECT_TRUE(container.add(a));
    // A taken name is refused even for a different object, and the first component stays.
    EXPECT_FALSE(container.add(again));
    EXPECT_FALSE(container.add(nullptr));
    EXPECT_EQ(container.get("a"), a);
    EXPECT_EQ(a->entered, 1);
    container.visit(0.1f);
    EXPECT_EQ(a->updates, 1);
    EXPECT_TRUE(container.remove("a"));
    EXPECT_FALSE(container.remove("a"));
    EXPECT_EQ(a->exited, 1);
    EXPECT_TRUE(container.isEmpty());
    a->release();
}

}  // namespace
