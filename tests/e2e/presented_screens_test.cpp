// The phone's presented screens drawn over the game, played through the real program headless at
// 1136x640 with the screens handed to the player (`service screens player on`): each script opens
// a screen, takes its picture, presses its buttons or the back key, and the journal says how it
// ended, as the control script's outcomes say it when the script answers them. (`service present`
// acts in the director's update after the line's frame: one frame later.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "play_through.h"

namespace {

using lfe2e::journalField;
using lfe2e::journalLines;
using lfe2e::ProgramRun;

// One journal line a script must leave: service, event, a field's value and the frame.
struct Expected {
    const char* service;
    const char* event;
    const char* field;
    const char* value;
    int frame;
};

struct ScreenCase {
    const char* name;
    const char* script;  // also the reference set, without ".txt"
    std::vector<Expected> journal;
};

class PresentedScreens : public lfe2e::PlayThroughTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(PresentedScreens, OpensTheScreenAndEndsAsThePlayerAnswers) {
    const ScreenCase& c = GetParam();
    // The local board the leaderboard screen lists, best first (hundredths of a second).
    std::system(("mkdir -p " + lfe2e::quoted(data())).c_str());
    const std::string board =
        "org.lanternfall.game.toptime 1234\norg.lanternfall.game.toptime 4567\norg.lanternfall.game.toptime "
        "890\n";
    lftest::writeFile(data() + "/leaderboard-board.txt", board.data(), board.size());
    const ProgramRun result = runScript(std::string(c.script) + ".txt", {"--size", "1136x640"});
    ASSERT_TRUE(result.exitedCleanly()) << "status " << result.status << "\n" << result.err.substr(0, 4000);
    for (const Expected& expected : c.journal) {
        bool found = false;
        for (const std::string& line : journalLines(result.journal, expected.service, expected.event)) {
            found = found || (journalField(line, expected.field) == expected.value &&
                              std::atoi(journalField(line, "frame").c_str()) == expected.frame);
        }
        EXPECT_TRUE(found) << expected.service << " " << expected.event << " " << expected.field << "="
                           << expected.value << " at frame " << expected.frame << "\n"
                           << result.journal;
    }
    // A screen the player answers never ends by itself: only the buttons and keys above close them.
    EXPECT_EQ(journalLines(result.journal, "panel", "shown").size(),
              journalLines(result.journal, "panel", "closed").size())
        << result.journal;
    expectReferenceShots(c.script, std::string(c.script) + ".txt");
}

INSTANTIATE_TEST_SUITE_P(
    PlayThrough, PresentedScreens,
    ::testing::Values(ScreenCase{"Leaderboard",
                                 "screens_leaderboard",
                                 {{"leaderboard", "show", "scores", "3", 130},
                                  {"panel", "closed", "button", "Done", 170},
                                  {"panel", "closed", "button", "Done", 220}}},
                      ScreenCase{"Login",
                                 "screens_login",
                                 {{"panel", "shown", "screen", "leaderboard-login", 8},
                                  {"panel", "closed", "button", "Sign In", 70},
                                  {"leaderboard", "signed-in", "service", "leaderboard", 70},
                                  {"leaderboard", "show", "scores", "3", 130}}},
                      ScreenCase{"ShareSheet",
                                 "screens_share_sheet",
                                 {{"share-sheet", "finished", "text", "message", 190},
                                  {"share-sheet", "finished", "outcome", "cancelled", 280}}},
                      ScreenCase{"Mail",
                                 "screens_mail",
                                 {{"mail", "finished", "outcome", "sent", 180},
                                  {"mail", "finished", "outcome", "cancelled", 220}}},
                      ScreenCase{"Composers",
                                 "screens_composers",
                                 {{"message", "compose", "attachments", "1", 131},
                                  {"message", "finished", "outcome", "sent", 150},
                                  {"social", "compose", "network", "facebook", 161},
                                  {"social", "finished", "outcome", "sent", 180},
                                  {"social", "compose", "network", "weibo", 191},
                                  {"social", "finished", "outcome", "cancelled", 210}}},
                      ScreenCase{"StoreSheetAndPhotoAlbum",
                                 "screens_store_photo",
                                 {{"store", "product-sheet", "app", "100000002", 131},
                                  {"panel", "closed", "button", "Close", 150},
                                  {"view", "dismiss", "controller", "SKStoreProductViewController", 150},
                                  {"photo-album", "hud", "step", "completed", 162},
                                  // The check mark goes after 1.0 s: 60 frames.
                                  {"panel", "closed", "screen", "photo-album-hud", 222}}}),
    [](const ::testing::TestParamInfo<ScreenCase>& test) { return std::string(test.param.name); });

}  // namespace
