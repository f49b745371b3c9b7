// The banner and the interstitial in the real program, run headless: pictures read back with
// ImageMagick.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_program.h"
#include "support/temp_files.h"

namespace {

struct Pixel {
    int r = -1, g = -1, b = -1;
};

class AdsProgramTest : public ::testing::Test {
protected:
    // Runs the program on a 960 x 640 frame (the phone fit that moves the pause button) with
    // the script; true when it ended with status 0.
    bool runScript(const std::string& name, const std::string& script,
                   const std::vector<std::string>& shots) {
        const std::string dir = temp / name;
        lftest::writeText(dir + ".txt", script);
        // The frame limit bounds a run whose quit never comes; the program is killed with its
        // process group should it overrun its deadline or the test end early.
        std::vector<std::string> args = {LF_LANTERNFALL_PROGRAM,
                                         "--headless",
                                         "--fixed-dt",
                                         "--frames",
                                         "2000",
                                         "--seed",
                                         "1",
                                         "--size",
                                         "960x640",
                                         "--data-dir",
                                         dir,
                                         "--script",
                                         dir + ".txt"};
        for (const std::string& shot : shots) args.insert(args.end(), {"--screenshot-at", shot});
        lftest::ChildProgram program;
        return program.start(args, {{"HOME", dir + "-home"}, {"XDG_CONFIG_HOME", dir + "-home/config"}},
                             dir + ".out", dir + ".out") &&
               program.wait(lftest::ChildProgram::kProgramDeadlineSeconds) == 0;
    }

    Pixel pixel(const std::string& png, int x, int y) {
        const std::string out = temp / "pixel.txt";
        const std::string command = "convert '" + png + "' -format '%[fx:int(255*p{" + std::to_string(x) +
                                    "," + std::to_string(y) + "}.r)] %[fx:int(255*p{" + std::to_string(x) +
                                    "," + std::to_string(y) + "}.g)] %[fx:int(255*p{" + std::to_string(x) +
                                    "," + std::to_string(y) + "}.b)]' info: > '" + out + "'";
        Pixel p;
        if (std::system(command.c_str()) != 0) return p;
        std::ifstream in(out);
        in >> p.r >> p.g >> p.b;
        return p;
    }

    // The top row of the red pause button in the top-right corner, or -1.
    int pauseButtonTop(const std::string& png) {
        const std::string out = temp / "column.txt";
        const std::string command = "convert '" + png + "' -crop 1x300+885+0 +repage txt:- > '" + out + "'";
        if (std::system(command.c_str()) != 0) return -1;
        std::ifstream in(out);
        std::string line;
        while (std::getline(in, line)) {
            int x = 0, y = 0, r = 0, g = 0, b = 0;
            if (std::sscanf(line.c_str(), "%d,%d: (%d,%d,%d", &x, &y, &r, &g, &b) != 5) continue;
            if (r > 170 && g < 110 && b < 110) return y;
        }
        return -1;
    }

    std::string journal(const std::string& name) {
        std::ifstream in(temp / (name + "/journal.jsonl"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static int count(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    lftest::TempFolder temp{"lf_ads_program"};
};

// The menu's banner loads (frame 99), the play button opens the play screen (frame 200),
// whose banner slides in from the top while its pause button moves down by the banner.
TEST_F(AdsProgramTest, ALoadedBannerSlidesInAndThePauseButtonMakesRoomForIt) {
    const std::string shown = temp / "shown.png";
    const std::string failed = temp / "failed.png";
    ASSERT_TRUE(runScript("loaded", "at 200 tap 150 480\nat 320 quit\n", {"300:" + shown}));
    ASSERT_TRUE(runScript("failed",
                          "at 1 service ads banner-failed No fill\nat 200 tap 150 480\nat 320 quit\n",
                          {"300:" + failed}));

    // At x 160 of a 480 x 320 point window: pixels 320 to 960 of this 960 x 640 frame.
    const Pixel strip = pixel(shown, 330, 5);
    EXPECT_EQ(strip.r, 236);
    EXPECT_EQ(strip.g, 196);
    EXPECT_EQ(strip.b, 64) << "the banner strip rests at the top";
    EXPECT_NE(pixel(shown, 310, 5).r, 236) << "the strip starts 160 points in";
    const Pixel sky = pixel(failed, 330, 5);
    EXPECT_NE(sky.r, 236) << "no banner after a failed load";

    const int normalTop = pauseButtonTop(failed);
    const int movedTop = pauseButtonTop(shown);
    ASSERT_GE(normalTop, 0);
    // 50 window points are 50 design units, 100 pixels of this frame.
    EXPECT_EQ(movedTop - normalTop, 100);

    // The menu's request and the play screen's (the banner still has no ad) both fail.
    EXPECT_EQ(count(journal("failed"), "\"banner-failed\""), 2);
    EXPECT_EQ(count(journal("failed"), "\"banner-received\""), 0);
}

// Entries: the menu (1), the play screen (2), back to the menu through the pause panel (3):
// one full-screen placeholder, which a tap closes without reaching the menu.
TEST_F(AdsProgramTest, EveryThirdEntryShowsOnePlaceholderClosedByATap) {
    const std::string open = temp / "open.png";
    const std::string closed = temp / "closed.png";
    ASSERT_TRUE(runScript(
        "third", "at 200 tap 150 480\nat 400 key back\nat 430 key back\nat 520 tap 480 320\nat 560 quit\n",
        {"500:" + open, "540:" + closed}));
    const std::string text = journal("third");
    EXPECT_EQ(count(text, "\"interstitial-shown\""), 1);
    EXPECT_EQ(count(text, "\"interstitial-closed\""), 1);
    for (int xy : {10, 300, 630}) {
        const Pixel p = pixel(open, xy, xy % 640);
        EXPECT_EQ(p.r, 24);
        EXPECT_EQ(p.g, 28);
        EXPECT_EQ(p.b, 48) << "the placeholder covers the frame at " << xy;
    }
    EXPECT_NE(pixel(closed, 300, 300).b, 48) << "the menu is back";
    EXPECT_EQ(text.find("ca-app-pub-0000000000000000/0000000003"), std::string::npos)
        << "no unit id in the journal";
    EXPECT_EQ(text.find("ca-app-pub-0000000000000000/0000000001"), std::string::npos);
}

}  // namespace
