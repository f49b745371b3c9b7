// The phone services as a player meets them, through the real program run headless: the
// banner and the full-screen advertisement, the leaderboard report and the share sheet from
// the game-over panel, the featured-games pop-up against a local HTTPS server and its reward,
// and the rate prompt. Each run checks the journal lines that matter and its screenshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "play_through.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestCertificateAuthority.h"
#include "support/temp_files.h"

namespace {

using lfe2e::commandOutput;
using lfe2e::kArchiveTool;
using lfe2e::kSaveKey;
using lfe2e::quoted;
using lfe2e::readText;

const char* const kAdKitKey = "kWxFeedArchivePass";

// One journal line: a flat JSON object of texts and numbers.
struct Entry {
    std::map<std::string, std::string> fields;
    std::string operator[](const std::string& key) const {
        auto it = fields.find(key);
        return it == fields.end() ? std::string() : it->second;
    }
    long frame() const { return std::atol((*this)["frame"].c_str()); }
};

// Reads a JSON text at `at` (on its opening quote), leaving `at` after its closing quote.
// Escapes are kept as the character after the backslash, which is all the journal's lines need.
std::string jsonText(const std::string& line, std::size_t& at) {
    std::string text;
    for (++at; at < line.size() && line[at] != '"'; ++at) {
        if (line[at] == '\\' && at + 1 < line.size()) ++at;
        text += line[at];
    }
    ++at;
    return text;
}

std::vector<Entry> readJournal(const std::string& text) {
    std::vector<Entry> entries;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        Entry entry;
        std::size_t at = line.find('{');
        while (at != std::string::npos && at < line.size()) {
            at = line.find('"', at);
            if (at == std::string::npos) break;
            const std::string key = jsonText(line, at);
            at = line.find(':', at);
            if (at == std::string::npos) break;
            ++at;
            if (at < line.size() && line[at] == '"') {
                entry.fields[key] = jsonText(line, at);
            } else {
                const std::size_t end = line.find_first_of(",}", at);
                entry.fields[key] = line.substr(at, end - at);
                at = end;
            }
        }
        entries.push_back(entry);
    }
    return entries;
}

// The entries of one service and event, in order.
std::vector<Entry> select(const std::vector<Entry>& journal, const std::string& service,
                          const std::string& event) {
    std::vector<Entry> found;
    for (const Entry& entry : journal) {
        if (entry["service"] == service && entry["event"] == event) found.push_back(entry);
    }
    return found;
}

// "EVENT LABEL" of every analytics event whose id is one of the ids, in order.
std::vector<std::string> analyticsEvents(const std::vector<Entry>& journal,
                                         const std::vector<std::string>& ids) {
    std::vector<std::string> found;
    for (const Entry& entry : select(journal, "analytics", "event")) {
        if (std::find(ids.begin(), ids.end(), entry["name"]) == ids.end()) continue;
        found.push_back(entry["name"] + " " + entry["label"]);
    }
    return found;
}

// An archive of the program's, decoded by the independent archive tool and read by Python's
// JSON reader; `expression` is Python over the decoded object `d`, printed.
std::string archiveQuery(const std::string& path, const char* key, const std::string& expression) {
    return commandOutput(
        "/usr/bin/python3 " + quoted(kArchiveTool) + " decode " + quoted(path) + " " + key +
        " | /usr/bin/python3 -c " +
        quoted("import json, sys\nd = json.loads(bytes.fromhex(sys.stdin.read().strip()))\nprint((" +
               expression + "))"));
}

std::string imageSize(const std::string& png) {
    return commandOutput(
        "/usr/bin/python3 -c 'from PIL import Image; import sys; "
        "print(Image.open(sys.argv[1]).size)' " +
        quoted(png));
}

// Every run of one test shares the data folder, so a later run is the same player starting
// the program again; each run's screenshots land in a folder of its own.
class PlayThroughServices : public lfe2e::PlayThroughTest {
protected:
    std::string shots(const std::string& run) const { return temp / ("shots-" + run); }

    // Runs scripts/<script>.txt at 568x320 with the arguments and a frame limit, then checks the
    // screenshots it saves against the reference set of the script's name. The exit status, the errors
    // in `err` and the journal's lines in `journal`.
    int play(const std::string& runName, const std::string& script, std::vector<std::string> arguments,
             int frames) {
        arguments.insert(arguments.end(), {"--frames", std::to_string(frames)});
        lfe2e::Launch launch;
        launch.workFolder = shots(runName);
        const lfe2e::ProgramRun result = runScript(script + ".txt", arguments, launch);
        err = result.err;
        journal = readJournal(result.journal);
        journalText = result.journal;
        if (result.exitedCleanly() && !lfe2e::scriptScreenshots(lfe2e::kScripts + script + ".txt").empty())
            expectReferenceShots(script, script + ".txt", launch.workFolder);
        return result.status;
    }

    std::string err;
    std::string journalText;
    std::vector<Entry> journal;
};

// One game's services: the menu's banner and the play screen's, the new best time reported to
// the leaderboard and kept on its local board, the game-over panel's share sheet, the
// full-screen advertisement on the third entry closed by a tap, and the menu's leaderboard.
TEST_F(PlayThroughServices, OneGameReportsSharesShowsAdvertisementsAndTheBoard) {
    ASSERT_EQ(play("game-over", "services_game_over", {}, 800), 0) << err;

    EXPECT_EQ(select(journal, "ads", "banner-received").size(), 1u);
    const std::vector<Entry> shown = select(journal, "ads", "interstitial-shown");
    const std::vector<Entry> closed = select(journal, "ads", "interstitial-closed");
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].frame(), 550) << "closed by the script's tap";
    for (const char* unit :
         {"ca-app-pub-0000000000000000/0000000001", "ca-app-pub-0000000000000000/0000000003"})
        EXPECT_EQ(journalText.find(unit), std::string::npos) << unit << " journaled";

    std::string best =
        archiveQuery(data() + "/Documents/userdata.bin", kSaveKey, "d['gameUser']['CodingValue']['TopTime']");
    ASSERT_GT(std::atoi(best.c_str()), 0) << best;
    best.pop_back();  // the newline
    const std::vector<Entry> reports = select(journal, "leaderboard", "report");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]["score"], best);
    EXPECT_EQ(select(journal, "leaderboard", "report-accepted").size(), 1u);
    EXPECT_EQ(readText(data() + "/leaderboard-board.txt"), "org.lanternfall.game.toptime " + best + "\n");

    EXPECT_EQ(select(journal, "share-sheet", "present").size(), 1u);
    const std::string shared = readText(data() + "/Shared/share-text.txt");
    EXPECT_NE(shared.find("Lanternfall"), std::string::npos) << shared;
    EXPECT_NE(shared.find("https://apps.example.org/app/id100000001?mt=8"), std::string::npos) << shared;
    // The scene drawn at the size of its art (the 1136 x 640 phone's), not the smaller frame's.
    EXPECT_EQ(imageSize(data() + "/Shared/share-image.png"), "(1136, 640)\n");
    // Opaque, as the screen it was taken from: every pixel's alpha is 255.
    EXPECT_EQ(commandOutput("/usr/bin/python3 -c 'from PIL import Image; import sys; "
                            "i = Image.open(sys.argv[1]); print(i.mode, i.getextrema()[3])' " +
                            quoted(data() + "/Shared/share-image.png")),
              "RGBA (255, 255)\n");

    const std::vector<Entry> board = select(journal, "leaderboard", "show");
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0]["scores"], "1");
}

// A player who has seen the menu three times: this start is the fourth entry and asks nothing,
// the return from the play screen is the fifth and asks for a rating; its rate button goes to
// the review page once and is remembered. A desktop has no store application: the review
// address opens as the game's page on the store's web site.
TEST_F(PlayThroughServices, TheFifthMenuEntryAsksForARating) {
    writeSave(R"({"appInfo":{"CodingClass":"RZCoder","CodingValue":{"localAppVersion":"1.0",)"
              R"("didRate":false,"showRatePlayTimes":5,"playGameTimes":3}}})");
    ASSERT_EQ(play("rate", "services_rate", {}, 400), 0) << err;

    const std::vector<Entry> rate = select(journal, "prompt", "open-rate-url");
    ASSERT_EQ(rate.size(), 1u);
    EXPECT_EQ(rate[0].frame(), 280) << "only the prompt's button goes to the review page";
    EXPECT_EQ(rate[0]["opened"], "1");
    const std::vector<Entry> opened = select(journal, "url", "open");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]["url"], "https://apps.example.org/app/id100000001?mt=8");
    EXPECT_EQ(opened[0].frame(), 280);
    EXPECT_TRUE(select(journal, "url", "refused").empty());
    EXPECT_EQ(
        archiveQuery(data() + "/Documents/userdata.bin", kSaveKey,
                     "d['appInfo']['CodingValue']['playGameTimes'], d['appInfo']['CodingValue']['didRate']"),
        "(5, True)\n");
}

// The featured-games list and its icon come from an HTTPS server on 127.0.0.1 whose authority
// the program is told to trust.
class PlayThroughFeatured : public PlayThroughServices {
protected:
    void SetUp() override {
        ASSERT_TRUE(authority.create(temp.path(), "ca"));
        std::string certificate;
        std::string key;
        ASSERT_TRUE(
            authority.issueServerCertificate(temp.path(), "server", "IP:127.0.0.1", &certificate, &key));
        // The icon, drawn by an independent tool.
        const std::string icon = temp / "icon.png";
        ASSERT_EQ(
            std::system(("convert -size 120x120 xc:'#2a6f97' -fill '#f4d35e' -draw 'circle 60,60 60,18' " +
                         quoted(icon))
                            .c_str()),
            0);
        iconBytes = readText(icon);
        server = std::make_unique<lftest::LoopbackHttpServer>(certificate, key);
        server->server().Get("/FeaturedGames/Featured-iPhone.txt",
                             [this](const httplib::Request&, httplib::Response& response) {
                                 ++listRequests;
                                 response.set_content(list, "application/json");
                             });
        server->server().Get("/icons/lamplight.png",
                             [this](const httplib::Request&, httplib::Response& response) {
                                 ++iconRequests;
                                 response.set_content(iconBytes, "image/png");
                             });
        ASSERT_TRUE(server->start());
        // Our own game, one already installed and the one the pop-up offers.
        list = R"({"FeaturedGames":[)"
               R"({"AppID":"100000001","Name":"Lanternfall","UrlScheme":"lanternfall"},)"
               R"({"AppID":"200000002","Name":"Old Harbour","UrlScheme":"oldharbour"},)"
               R"({"AppID":"300000003","Name":"Lamplight","NameZh":"灯语","UrlScheme":"lamplight",)"
               R"("IconVersion":"2","IconUrl":")" +
               server->url("/icons/lamplight.png") +
               R"(","AppUrl":"https://apps.example.org/app/id300000003","Price":"0.99"}]})";
        settings(temp / "settings.plist", "oldharbour");
        settings(temp / "settings-installed.plist", "oldharbour lamplight");
    }

    // The operator settings of these runs: the local host and its authority, installed schemes.
    void settings(const std::string& path, const std::string& installed) {
        lftest::writeText(path,
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
                          "<key>kFeaturedGamesHost</key><string>127.0.0.1:" +
                              std::to_string(server->port()) +
                              "</string>\n"
                              "<key>kHttpCACertificateFile</key><string>" +
                              authority.certificateFile() +
                              "</string>\n"
                              "<key>InstalledSchemes</key><string>" +
                              installed + "</string>\n</dict></plist>\n");
    }

    std::string state(const std::string& expression) {
        return archiveQuery(data() + "/Documents/rzadkitdata.bin", kAdKitKey, expression);
    }

    std::vector<std::string> rewardEvents() const {
        return analyticsEvents(journal, {"RZAdKitFeatured", "PointWall"});
    }

    lftest::TestCertificateAuthority authority;
    std::unique_ptr<lftest::LoopbackHttpServer> server;
    std::string list;
    std::string iconBytes;
    // Counted on the server's thread.
    std::atomic<int> listRequests{0};
    std::atomic<int> iconRequests{0};
};

// First run: the third entry into the menu finds no full-screen advertisement and shows the
// pop-up for the one game neither ours nor installed, with the icon from the server; the
// install tap records the click and opens the game's page, and the player leaves. Second run:
// a return to the program pays nothing while the game is not installed; once its scheme is,
// the next return pays exactly once. Third run, installed from the start: nothing more.
TEST_F(PlayThroughFeatured, AnInstallFromThePopUpIsRewardedOnceAcrossRestarts) {
    ASSERT_EQ(play("offer", "services_featured_offer", {"--settings", temp / "settings.plist"}, 800), 0)
        << err;
    EXPECT_EQ(listRequests, 1);
    EXPECT_EQ(iconRequests, 1);
    EXPECT_EQ(rewardEvents(), (std::vector<std::string>{"RZAdKitFeatured Lamplight_Display",
                                                        "RZAdKitFeatured Lamplight_Click"}));
    const std::vector<Entry> opened = select(journal, "url", "open");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]["url"], "https://apps.example.org/app/id300000003");
    // The icon is cached under the game's id and icon version, as the tool drew it.
    EXPECT_EQ(imageSize(data() + "/Caches/RZAdKit/300000003_2.png"), "(120, 120)\n");
    EXPECT_EQ(state("list(d['clickedUnits']), d['rewardedUnitIDs']"), "(['300000003'], [])\n");

    ASSERT_EQ(play("install", "services_featured_install", {"--settings", temp / "settings.plist"}, 200), 0)
        << err;
    EXPECT_EQ(listRequests, 1) << "a list younger than a day is not fetched again";
    EXPECT_EQ(rewardEvents(),
              (std::vector<std::string>{"RZAdKitFeatured Lamplight_Install", "PointWall Razorbill"}));
    const std::vector<Entry> installed = select(journal, "configuration", "scheme-installed");
    ASSERT_EQ(installed.size(), 1u);
    for (const Entry& entry : select(journal, "analytics", "event")) {
        if (entry["name"] == "PointWall") {
            EXPECT_GT(entry.frame(), installed[0].frame());
        }
    }
    // Written down before it was announced.
    EXPECT_EQ(state("list(d['clickedUnits']), d['rewardedUnitIDs']"), "([], ['300000003'])\n");

    // In Chinese, whose full-screen advertisements come from the offer walls first: their
    // helpers still leave cleanly at exit.
    ASSERT_EQ(play("again", "services_featured_again",
                   {"--settings", temp / "settings-installed.plist", "--lang", "zh"}, 200),
              0)
        << err;
    EXPECT_EQ(rewardEvents(), std::vector<std::string>{});
    EXPECT_EQ(state("list(d['clickedUnits']), d['rewardedUnitIDs']"), "([], ['300000003'])\n");
}

}  // namespace
