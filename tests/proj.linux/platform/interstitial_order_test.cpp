// The interstitial networks asked by language and priority, with scripted answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/InterstitialProvider.h"

using namespace razorbill;

namespace {

// Records every question into the shared log and answers as set.
class ScriptedProvider : public InterstitialProvider {
public:
    // The log is borrowed and must outlive the provider. Sharing one log is what makes the order
    // between the networks visible.
    ScriptedProvider(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
    void prepareInterstitialAd() override { log_->push_back("prepare " + name_); }
    bool showInterstitialAd() override {
        log_->push_back("show " + name_);
        return shows;
    }
    // With false the network refuses, and the round goes on to the next one.
    bool shows = false;

private:
    std::string name_;
    std::vector<std::string>* log_;
};

class InterstitialOrderTest : public ::testing::Test {
protected:
    // What is installed is a function that returns the provider, so a network is looked up only
    // when needed. The functions capture this fixture, which is why TearDown() has to remove them.
    void SetUp() override {
        InterstitialProviders::install(InterstitialNetwork::AdMob, [this] { return &admob; });
        InterstitialProviders::install(InterstitialNetwork::LiMei, [this] { return &limei; });
        InterstitialProviders::install(InterstitialNetwork::Waps, [this] { return &waps; });
    }
    void TearDown() override { InterstitialProviders::reset(); }

    // Declared before the providers that keep its address, so it is destroyed after them.
    std::vector<std::string> log;
    ScriptedProvider admob{"admob", &log};
    ScriptedProvider limei{"limei", &log};
    ScriptedProvider waps{"waps", &log};
};

TEST_F(InterstitialOrderTest, NetworksAreAskedInTheOrderOfLanguageAndPriorityUntilOneShows) {
    // Outside Chinese AdMob alone is asked, whatever the priority. In Chinese the priority picks
    // who comes first: LiMei for 1, Waps for 2 and 3, AdMob for 0 and 4, with the other two
    // following. The values 7 and -1 leave AdMob alone.
    struct Case {
        bool chinese;
        int priority;
        std::vector<std::string> asked;  // when every network refuses
    } cases[] = {
        {false, 0, {"show admob"}},
        {false, 1, {"show admob"}},
        {false, 3, {"show admob"}},
        {true, 0, {"show admob", "show limei", "show waps"}},
        {true, 1, {"show limei", "show admob", "show waps"}},
        {true, 2, {"show waps", "show admob", "show limei"}},
        {true, 3, {"show waps", "show admob", "show limei"}},
        {true, 4, {"show admob", "show limei", "show waps"}},
        {true, 7, {"show admob"}},
        {true, -1, {"show admob"}},
    };
    for (const Case& c : cases) {
        log.clear();
        EXPECT_FALSE(showInterstitialInOrder(c.chinese, c.priority));
        EXPECT_EQ(log, c.asked) << "chinese " << c.chinese << ", priority " << c.priority;
    }
}

TEST_F(InterstitialOrderTest, TheFirstNetworkThatShowsEndsTheRound) {
    // Chinese, priority 1: LiMei refuses, AdMob shows; Waps is never asked.
    admob.shows = true;
    EXPECT_TRUE(showInterstitialInOrder(true, 1));
    EXPECT_EQ(log, (std::vector<std::string>{"show limei", "show admob"}));

    log.clear();
    // AdMob is still set to show, so a round that went on past Waps would be seen in the log.
    waps.shows = true;
    EXPECT_TRUE(showInterstitialInOrder(true, 2));
    EXPECT_EQ(log, (std::vector<std::string>{"show waps"}));
}

TEST_F(InterstitialOrderTest, PreparingAsksAdMobAndInChineseWapsOnThreeAndLiMeiOnOne) {
    // Preparing reaches fewer networks than showing: with priority 2 Waps is the first asked to
    // show, yet only AdMob is prepared.
    struct Case {
        bool chinese;
        int priority;
        std::vector<std::string> prepared;
    } cases[] = {
        {false, 1, {"prepare admob"}}, {false, 3, {"prepare admob"}},
        {true, 0, {"prepare admob"}},  {true, 1, {"prepare admob", "prepare limei"}},
        {true, 2, {"prepare admob"}},  {true, 3, {"prepare admob", "prepare waps"}},
        {true, 4, {"prepare admob"}},
    };
    for (const Case& c : cases) {
        log.clear();
        prepareInterstitials(c.chinese, c.priority);
        EXPECT_EQ(log, c.prepared) << "chinese " << c.chinese << ", priority " << c.priority;
    }
}

TEST_F(InterstitialOrderTest, ANetworkIsLookedUpOnlyWhenTheOrderReachesIt) {
    int wapsLookups = 0;
    // Takes the place of the Waps function from SetUp() and counts its calls.
    InterstitialProviders::install(InterstitialNetwork::Waps, [&]() -> InterstitialProvider* {
        ++wapsLookups;
        return &waps;
    });
    // Priority 0 asks AdMob, LiMei, then Waps. LiMei ends the round before Waps is reached, and
    // preparing with 0 needs AdMob only.
    limei.shows = true;
    EXPECT_TRUE(showInterstitialInOrder(true, 0));
    prepareInterstitials(true, 0);
    EXPECT_EQ(wapsLookups, 0);
    // LiMei would still show, so the false below comes from the missing entries and not from a
    // refusal.
    InterstitialProviders::reset();
    EXPECT_FALSE(showInterstitialInOrder(true, 0)) << "no network installed shows nothing";
}

}  // namespace
