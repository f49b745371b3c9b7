// The real program played for a long time under the sanitizers: random taps on the jump buttons
// from a seed, many games, restarts, pauses and menu round trips. Run only when asked
// (scripts/test -L soak, which sets LF_SOAK=1): it takes most of an hour, so a plain ctest run
// skips it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_program.h"
#include "support/program_run.h"
#include "support/temp_files.h"

namespace {

// Frames of the whole run (LF_SOAK_FRAMES shortens it to try a change), and the seed of the taps
// and of the game.
const long kFrames = [] {
    const char* value = std::getenv("LF_SOAK_FRAMES");
    return value && std::atol(value) > 0 ? std::atol(value) : 100000L;
}();
const unsigned kSeed = 20261217;

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Where things are on the 1136 x 640 frame, in pixels from the top left.
struct Spot {
    int x, y;
};
const Spot kMenuPlay{193, 480};
const Spot kMenuSky{568, 250};    // nothing there: closes an interstitial if one shows
const Spot kRateClose{745, 195};  // the rate prompt's close button, over the sky otherwise
const Spot kStart{568, 320};      // the first tap of a game starts it
const Spot kPause{1082, 60};
const Spot kPanelMenu{448, 454};    // game over and pause: back to the menu
const Spot kPanelResume{678, 454};  // pause: resume; game over: retry
const Spot kJumps[2] = {{120, 568}, {1015, 568}};

// A control script that plays until the frame limit. Each game: random taps and holds on both
// jump buttons for a while, sometimes a pause and a resume first, then no taps until both
// pets surely fell and the game-over panel shows, then a retry or the way back to the menu.
// Now and then a game is left at once through the pause panel.
class SoakScript {
public:
    explicit SoakScript(unsigned seed) : random_(seed) {}

    std::string build(long frames) {
        long at = 120;  // the splash has given way to the menu
        while (at < frames - 3000) at = fromMenu(at);
        line(frames - 1, "quit");
        return text_.str();
    }

    int menuTrips() const { return menuTrips_; }
    int games() const { return games_; }

private:
    long fromMenu(long at) {
        // Some entries bring a full-frame advertisement or the rate prompt first.
        tap(at, kMenuSky);
        tap(at + 15, kRateClose);
        tap(at + 30, kMenuPlay);
        at += 30 + 60;  // the fade into play
        for (;;) {
            at = game(at);
            if (at < 0) return -at;
            // Game over: the panel shows; a retry starts the next game at once.
            if (chance(0.5)) {
                tap(at, kPanelMenu);
                ++menuTrips_;
                return at + 90;
            }
            tap(at, kPanelResume);
            at += 30;
        }
    }

    // Plays one game from its start tap. Returns the frame the game-over panel is surely up, or
    // minus the frame the menu shows when the game was left through the pause panel.
    long game(long at) {
        ++games_;
        tap(at, kStart);
        if (chance(0.15)) {
            tap(at + 5, kPause);
            tap(at + 40, kPanelMenu);
            ++menuTrips_;
            return -(at + 40 + 90);
        }
        at += 5;
        if (chance(0.3)) {
            tap(at, kPause);
            tap(at + 35, kPanelResume);
            at += 60;
        }
        const long end = at + uniform(120, 900);
        int nextId = 2;
        while (at < end) {
            at += uniform(4, 40);
            const int side = uniform(0, 1);
            const int x = kJumps[side].x + uniform(-35, 35);
            const int y = kJumps[side].y + uniform(-35, 35);
            if (chance(0.6)) {
                tap(at, {x, y});
            } else {
                // A held finger, sometimes moved, sometimes with the other button at once.
                const int id = nextId++;
                const long up = at + uniform(1, 30);
                touch(at, "down", id, x, y);
                if (chance(0.3)) touch((at + up) / 2, "move", id, x + uniform(-60, 60), y + uniform(-60, 20));
                if (chance(0.3)) {
                    const int other = nextId++;
                    const Spot& jump = kJumps[1 - side];
                    touch(at, "down", other, jump.x, jump.y);
                    touch(up, "up", other, jump.x, jump.y);
                }
                touch(up, chance(0.1) ? "cancel" : "up", id, x, y);
                at = up;
            }
        }
        // Without jumps both pets meet a gap within seconds; the panel then takes a second.
        return at + 900;
    }

    void tap(long at, Spot spot) { line(at, "tap " + std::to_string(spot.x) + " " + std::to_string(spot.y)); }
    void touch(long at, const char* phase, int id, int x, int y) {
        line(at, std::string("touch ") + phase + " " + std::to_string(id) + " " + std::to_string(x) + " " +
                     std::to_string(y));
    }
    void line(long at, const std::string& what) { text_ << "at " << at << " " << what << "\n"; }
    int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }

    std::mt19937 random_;
    std::ostringstream text_;
    int menuTrips_ = 0;
    int games_ = 0;
};

// One "memory" line of the journal: the figures the program journals as a scene settles in.
struct MemorySample {
    long frame = 0;
    std::string scene;
    long objects = 0;
    long textures = 0;
    long rssKiB = 0;
};

std::string field(const std::string& line, const std::string& key) {
    const std::string start = "\"" + key + "\":";
    const std::size_t at = line.find(start);
    if (at == std::string::npos) return std::string();
    std::size_t from = at + start.size();
    if (from < line.size() && line[from] == '"') ++from;
    const std::size_t to = line.find_first_of("\",}", from);
    return line.substr(from, to - from);
}

std::vector<MemorySample> memorySamples(const std::string& journal) {
    std::vector<MemorySample> samples;
    std::istringstream in(journal);
    for (std::string line; std::getline(in, line);) {
        if (line.find("\"event\":\"memory\"") == std::string::npos) continue;
        MemorySample sample;
        sample.frame = std::atol(field(line, "frame").c_str());
        sample.scene = field(line, "scene");
        sample.objects = std::atol(field(line, "objects").c_str());
        sample.textures = std::atol(field(line, "textures").c_str());
        sample.rssKiB = std::atol(field(line, "rss-kib").c_str());
        samples.push_back(sample);
    }
    return samples;
}

std::vector<MemorySample> ofScene(const std::vector<MemorySample>& samples, const std::string& scene) {
    std::vector<MemorySample> out;
    for (const MemorySample& sample : samples)
        if (sample.scene == scene) out.push_back(sample);
    return out;
}

std::string describe(const std::vector<MemorySample>& samples) {
    std::ostringstream text;
    for (const MemorySample& s : samples)
        text << "  frame " << s.frame << " " << s.scene << ": " << s.objects << " objects, " << s.textures
             << " textures, " << s.rssKiB / 1024 << " MiB resident\n";
    return text.str();
}

const char* const kSanitizerReports[] = {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                                         "runtime error:", "WARNING: AddressSanitizer", "SUMMARY: "};

TEST(Soak, LongRandomPlayKeepsObjectsTexturesAndMemoryFlat) {
    if (!std::getenv("LF_SOAK") && !std::getenv("LF_SOAK_FRAMES"))
        GTEST_SKIP() << "run only when asked: scripts/test -L soak (or LF_SOAK=1)";
    lftest::TempFolder temp{"lf_soak"};
    SoakScript script(kSeed);
    {
        std::ofstream out(temp / "soak.txt");
        out << script.build(kFrames);
    }
    ASSERT_GE(script.games(), 4) << "too few frames for a soak";

    const std::string home = temp / "home";
    const std::string data = temp / "data";
    // A small quarantine: freed memory comes back to the heap soon, so resident memory shows
    // what the program holds and not the sanitizer's backlog (still large enough to catch a
    // use after free within a frame or two).
    std::string asan = "quarantine_size_mb=16";
    if (const char* given = std::getenv("ASAN_OPTIONS")) asan = std::string(given) + ":" + asan;
    std::vector<std::pair<std::string, std::string>> environment = lftest::programHome(home);
    environment.emplace_back("ASAN_OPTIONS", asan);
    lftest::ChildProgram program;
    ASSERT_TRUE(program.start({LF_LANTERNFALL_PROGRAM, "--headless", "--fixed-dt", "--lang", "en", "--seed",
                               std::to_string(kSeed), "--journal-memory", "--data-dir", data, "--script",
                               temp / "soak.txt", "--frames", std::to_string(kFrames)},
                              environment, temp / "out.txt", temp / "err.txt", temp.path()));
    // About 30 ms a frame under the sanitizers on a busy machine; the deadline leaves room.
    const int status = program.wait(0.2 * static_cast<double>(kFrames) + 600);
    const std::string err = readText(temp / "err.txt");
    ASSERT_EQ(status, 0) << err.substr(err.size() > 20000 ? err.size() - 20000 : 0);
    for (const char* report : kSanitizerReports) EXPECT_EQ(err.find(report), std::string::npos) << err;

    const std::string journal = readText(data + "/journal.jsonl");
    EXPECT_NE(journal.find("\"event\":\"end\",\"frames\":\"" + std::to_string(kFrames) + "\""),
              std::string::npos)
        << "the run did not reach its last frame";
    const std::vector<MemorySample> samples = memorySamples(journal);
    const std::vector<MemorySample> menus = ofScene(samples, "MainMenuLayer");
    const std::vector<MemorySample> games = ofScene(samples, "GameLayer");
    std::printf("soak: %ld frames, %d games, %d menu round trips\n%s", kFrames, script.games(),
                script.menuTrips(), describe(samples).c_str());
    // Every game and every trip back to the menu was really played.
    ASSERT_GE(games.size(), static_cast<std::size_t>(script.games()));
    ASSERT_GE(menus.size(), static_cast<std::size_t>(script.menuTrips()));

    // From the second game on, the run's late half holds no more than its early half did at the
    // same screen: live objects, cached textures (also across menu round trips) and resident
    // memory level off instead of piling up. Entries at one screen differ by a few objects with
    // the banner's and the panels' state, so the typical entry (the median) and the high mark are
    // compared, with that spread allowed: a leak of one object every few games outgrows it within
    // the half.
    ASSERT_GE(games.size(), 2u);
    const long from = games[1].frame;
    const long middle = from + (kFrames - from) / 2;
    constexpr long kStateSpread = 4;
    struct Marks {
        long objects = -1, textures = -1, rssKiB = -1, medianObjects = -1;
    };
    auto marks = [&](const std::vector<MemorySample>& entries, bool late) {
        Marks high;
        std::vector<long> objects;
        for (const MemorySample& s : entries) {
            if (s.frame < from || (s.frame >= middle) != late) continue;
            high.objects = std::max(high.objects, s.objects);
            high.textures = std::max(high.textures, s.textures);
            high.rssKiB = std::max(high.rssKiB, s.rssKiB);
            objects.push_back(s.objects);
        }
        if (!objects.empty()) {
            std::nth_element(objects.begin(), objects.begin() + objects.size() / 2, objects.end());
            high.medianObjects = objects[objects.size() / 2];
        }
        return high;
    };
    for (const std::vector<MemorySample>* entries : {&menus, &games}) {
        const Marks early = marks(*entries, false);
        const Marks late = marks(*entries, true);
        ASSERT_GE(early.objects, 0) << "no entry in the early half\n" << describe(*entries);
        ASSERT_GE(late.objects, 0) << "no entry in the late half\n" << describe(*entries);
        EXPECT_LE(late.medianObjects, early.medianObjects + kStateSpread) << describe(*entries);
        EXPECT_LE(late.objects, early.objects + kStateSpread) << describe(*entries);
        EXPECT_LE(late.textures, early.textures) << describe(*entries);
    }
    const Marks early = marks(samples, false);
    const Marks late = marks(samples, true);
    EXPECT_LE(late.rssKiB, early.rssKiB + 8 * 1024) << describe(samples);
    std::printf(
        "from frame %ld: objects at most %ld then %ld, textures %ld then %ld, resident %ld then %ld MiB\n",
        from, early.objects, late.objects, early.textures, late.textures, early.rssKiB / 1024,
        late.rssKiB / 1024);
}

}  // namespace
