/*
 * Builds the content of the leaderboard and sign-in panels as plain values, picking each text in
 * the language current at the call. Score lines pass through parsing, filtering and sorting before
 * they become numbered rows. No state is kept between calls, so a language change shows only when
 * a panel is built again.
 */
#include "platform/LeaderboardPanels.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <functional>
#include <sstream>

#include "RZKit/RZSupport/RZLanguageHelper.h"

namespace razorbill {

namespace {

bool chinese() { return RZLanguageHelper::getCurrentLanguage() == kRZLanguageChinese; }

const char* text(const char* english, const char* zh) { return chinese() ? zh : english; }

}  // namespace

PanelContent LeaderboardPanels::board(const std::vector<std::string>& lines) {
    std::vector<int64_t> scores;
    for (const std::string& line : lines) {
        std::istringstream words(line);
        std::string identifier;
        int64_t score = 0;
        // A line without a number after the identifier, or with a score of zero or less, is
        // dropped silently and takes no row number.
        if (words >> identifier >> score && score > 0) scores.push_back(score);
    }
    std::sort(scores.begin(), scores.end(), std::greater<int64_t>());
    PanelContent content;
    content.title = text("Leaderboard", "排行榜");
    content.subtitle = text("Today  |  This Week  |  [ All Time ]", "今天  |  本周  |  [ 所有时间 ]");
    content.right = {kDone, text("Done", "完成")};
    for (std::size_t i = 0; i < scores.size() && i < kShownTimes; ++i) {
        char row[64];
        // Integer division splits the hundredths: 905 as the best time gives "1.    9.05 s", the
        // pad keeping the zero. Only positive scores get here, so the remainder is never negative.
        std::snprintf(row, sizeof row, "%zu.    %" PRId64 ".%02d %s", i + 1, scores[i] / 100,
                      static_cast<int>(scores[i] % 100), text("s", "秒"));
        content.lines.push_back(row);
    }
    if (scores.empty()) content.lines.push_back(text("No times yet.", "还没有成绩。"));
    return content;
}

PanelContent LeaderboardPanels::login() {
    PanelContent content;
    content.title = "Game Center";
    content.left = {kCancel, text("Cancel", "取消")};
    content.lines.push_back(text("Sign in to keep your best times on the leaderboard.",
                                 "登录游戏中心，把你的最好成绩放上排行榜。"));
    content.lines.push_back(text("Player: this computer's player", "玩家: 本机玩家"));
    content.rows.push_back({{kSignIn, text("Sign In", "登录")}});
    return content;
}

}  // namespace razorbill
