/*
 * Replays menu entries and writes each outcome as a letter, so that a whole pacing pattern can be
 * compared as one string. The counts live in AppInfo and GameUser, and successive calls to entries
 * therefore continue from each other.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "CocoClasses/MainMenuLayer/MainMenuLayer.h"
#include "Model/AppData.h"
#include "Model/GameData.h"
#include "engine/cocoa/CCAutoreleasePool.h"

namespace {

// One letter per menu entry: R rate prompt, F full-screen item, . nothing.
std::string entries(AppInfo* info, GameUser* user, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        switch (MainMenuLayer::countEntry(info, user)) {
            case MainMenuLayer::kEntryOfferRatePrompt:
                out += 'R';
                break;
            case MainMenuLayer::kEntryOfferFullScreenItem:
                out += 'F';
                break;
            default:
                out += '.';
                break;
        }
    }
    return out;
}

class EntryPacingTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Both objects were made with new, so the fixture gives up its own reference to each
        // before the pool is emptied.
        info->release();
        user->release();
        engine::CCPoolManager::purgePoolManager();
    }
    AppInfo* info = new AppInfo();
    GameUser* user = new GameUser();
};

TEST_F(EntryPacingTest, RatePromptEveryFifthEntryAndAFullScreenItemEveryThirdOtherEntry) {
    // Entries 5, 10 and 15 go to the rate prompt and leave the other counter alone. It has counted
    // entries 8 and 9 by then, so entry 11 is its third.
    EXPECT_EQ(entries(info, user, 15), "..F.R.F..RF..FR");
    EXPECT_EQ(info->getPlayGameTimes(), 15);
}

TEST_F(EntryPacingTest, OnceRatedEveryEntryCountsTowardTheFullScreenItem) {
    info->setDidRate(true);
    EXPECT_EQ(entries(info, user, 9), "..F..F..F");
    // The counter starts over when the item is offered, so nine entries end at 0.
    EXPECT_EQ(user->getShowInterstitialAdIndex(), 0);
}

TEST_F(EntryPacingTest, PlayScreenEntriesShareTheCounter) {
    info->setDidRate(true);
    user->setShowInterstitialAdIndex(1);  // one entry into the play screen
    EXPECT_EQ(entries(info, user, 2), ".F");
}

TEST_F(EntryPacingTest, LongerIntervalAndTheLargestCount) {
    info->setShowRatePlayTimes(20);
    EXPECT_EQ(entries(info, user, 20).back(), 'R');
    info->setPlayGameTimes(INT_MAX);
    entries(info, user, 1);
    EXPECT_EQ(info->getPlayGameTimes(), INT_MAX) << "the count stops at the largest int";
}

}  // namespace
