/*
 * Checks who a notification centre calls for a post, in which order and with which sender,
 * including when observers are added or removed while the post is under way. Listeners append
 * their names to one shared log, so its contents give both the set of calls and their order. Most
 * tests use a centre of their own; the last one covers the shared instance.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/cocoa/CCString.h"
#include "engine/support/CCNotificationCenter.h"

using namespace engine;

namespace {

// Records every call it receives in a shared log.
class Listener : public CCObject {
public:
    Listener(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}

    void onNote(CCObject* sender) {
        // Logged before the callback, so a listener that removes itself is still recorded for that
        // call.
        m_log->push_back(m_name);
        m_lastSender = sender;
        if (m_onCall) m_onCall();
    }

    std::string m_name;
    std::vector<std::string>* m_log;
    CCObject* m_lastSender = nullptr;
    // Lets a test change the centre's observers from inside a post.
    std::function<void()> m_onCall;
};

class NotificationCenterTest : public ::testing::Test {
protected:
    void SetUp() override { center = new CCNotificationCenter(); }
    void TearDown() override { center->release(); }

    // A null object registers for the name whoever the sender is.
    void observe(Listener& l, const char* name, CCObject* object = nullptr) {
        center->addObserver(&l, callfuncO_selector(Listener::onNote), name, object);
    }

    CCNotificationCenter* center = nullptr;
    std::vector<std::string> log;
};

TEST_F(NotificationCenterTest, PostReachesObserversOfTheNameInRegistrationOrder) {
    Listener a("a", &log), b("b", &log), c("c", &log);
    observe(a, "ping");
    observe(b, "pong");
    observe(c, "ping");

    center->postNotification("nobody");
    EXPECT_TRUE(log.empty());

    center->postNotification("ping");
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
}

// A null on either side matches: an observer without an object hears both senders, and a post
// without a sender reaches the filtered observer too. Only two different non-null objects keep a
// call away.
TEST_F(NotificationCenterTest, SenderFilter) {
    CCObject senderA, senderB;
    Listener any("any", &log), onlyA("onlyA", &log);
    observe(any, "n");
    observe(onlyA, "n", &senderA);

    struct Case {
        CCObject* sender;
        std::vector<std::string> expected;
    } cases[] = {
        {&senderA, {"any", "onlyA"}},
        {&senderB, {"any"}},
        {nullptr, {"any", "onlyA"}},
    };
    for (const Case& c : cases) {
        log.clear();
        center->postNotification("n", c.sender);
        EXPECT_EQ(log, c.expected);
    }
    // Without a sender the observer gets its own object.
    center->postNotification("n");
    EXPECT_EQ(onlyA.m_lastSender, &senderA);
    EXPECT_EQ(any.m_lastSender, nullptr);
}

TEST_F(NotificationCenterTest, SameTargetAndNameIsKeptOnce) {
    CCObject other;
    Listener a("a", &log);
    observe(a, "n");
    observe(a, "n", &other);  // a different object does not make a second observer
    EXPECT_TRUE(center->observerExisted(&a, "n"));
    center->postNotification("n");
    EXPECT_EQ(log.size(), 1u);
    // The return value is the number of observers removed, which confirms that the second
    // registration was not stored.
    EXPECT_EQ(center->removeAllObservers(&a), 1);
    EXPECT_FALSE(center->observerExisted(&a, "n"));
}

TEST_F(NotificationCenterTest, ObserverRemovingItselfLetsTheOthersRun) {
    Listener a("a", &log), b("b", &log), c("c", &log);
    observe(a, "n");
    observe(b, "n");
    observe(c, "n");
    // b is in the middle, so a removal that upset the walk through the observers would show as c
    // being skipped.
    b.m_onCall = [&] { center->removeAllObservers(&b); };

    center->postNotification("n");
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    log.clear();
    center->postNotification("n");
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
}

TEST_F(NotificationCenterTest, ObserverRemovedDuringAPostIsNotCalled) {
    Listener a("a", &log), b("b", &log), c("c", &log);
    observe(a, "n");
    observe(b, "n");
    observe(c, "n");
    // a removes b (all its names) and c (one name) before their turn: neither may run,
    // since their targets may already be gone.
    a.m_onCall = [&] {
        center->removeAllObservers(&b);
        center->removeObserver(&c, "n");
    };
    // b and c were registered when the post began, so walking a copy of the list is not enough:
    // removal has to be noticed before each call.
    center->postNotification("n");
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
}

TEST_F(NotificationCenterTest, ObserverAddedDuringAPostWaitsForTheNextPost) {
    Listener a("a", &log), late("late", &log);
    observe(a, "n");
    a.m_onCall = [&] { observe(late, "n"); };
    center->postNotification("n");
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    log.clear();
    // a's callback registers late again here, but the same target and name is kept once, so late
    // still runs a single time.
    center->postNotification("n");
    EXPECT_EQ(log, (std::vector<std::string>{"a", "late"}));
}

TEST_F(NotificationCenterTest, SharedCenterIsPurgedAndMadeAgain) {
    CCNotificationCenter* first = CCNotificationCenter::sharedNotificationCenter();
    EXPECT_EQ(first, CCNotificationCenter::sharedNotificationCenter());
    Listener a("a", &log);
    first->addObserver(&a, callfuncO_selector(Listener::onNote), "n", nullptr);
    CCNotificationCenter::purgeNotificationCenter();
    // Goes to a newly made centre, which must not know the observer of the purged one.
    CCNotificationCenter::sharedNotificationCenter()->postNotification("n");
    EXPECT_TRUE(log.empty());
    // Leaves no shared centre behind for other tests.
    CCNotificationCenter::purgeNotificationCenter();
}

}  // namespace
