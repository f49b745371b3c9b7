#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/CCCountedWork.h"
#include "platform/ControlScript.h"
#include "platform/LeaderboardService.h"

namespace razorbill {

// The leaderboard stand-in: availability, sign-in and report outcomes come from the
// configuration (settings Services.leaderboard.Available, .SignIn and .ReportError, changed
// by the control script), reports are answered on a worker thread of its own, accepted
// scores are put on a local board file ("identifier value" lines, each once, as the real
// service keeps a score sent again once; its folder is made with the first line; a report
// whose line cannot be written is answered as failed with the system's reason; the thread
// starts with the first report, so making the stand-in writes nothing), and every
// step is journaled. When the player answers the screens (platform/PresentedScreens) the
// login screen and the board (its best times, all-time scope) are drawn as panels and closed
// by the player.
class StandInLeaderboard : public LeaderboardService {
public:
    // How the next sign-in goes.
    enum SignInOutcome {
        kSignInSignedIn,            // signed in at once
        kSignInLoginThenSignedIn,   // the login screen, then signed in
        kSignInLoginThenCancelled,  // the login screen, then the player cancels
        kSignInLoginThenFailed,     // the login screen, then an error with a description
        kSignInFailed,              // an error with a description at once
    };

    static constexpr const char* kService = "leaderboard";
    // The board is read back only up to this size.
    static constexpr size_t kMaxBoardFileSize = 16u * 1024u * 1024u;

    struct Options {
        std::string boardFilePath;  // empty: accepted scores are only journaled
        std::function<void(std::function<void()>)> postToMainThread;
    };

    explicit StandInLeaderboard(Options options);
    ~StandInLeaderboard() override;

    // Reads "signed-in", "login-signed-in", "login-cancelled", "login-failed TEXT" or
    // "failed TEXT"; false for anything else.
    static bool parseSignInOutcome(const std::string& words, SignInOutcome* outcome, std::string* errorText);
    // The next sign-ins go so (words as above); false for words it does not know.
    static bool setSignInOutcome(const std::string& words);
    static void setSignInOutcome(SignInOutcome outcome, const std::string& errorText = "");
    // Reports from now on fail with the text (empty text: they succeed again).
    static void setReportFailure(const std::string& errorText);
    // "service leaderboard sign-in WORDS" (as setSignInOutcome) and "service leaderboard
    // report ok|fail [TEXT]".
    static ScriptVerbTable scriptVerbs();

    bool isAvailable() override;
    bool isAuthenticated() override { return _authenticated; }
    void authenticate(SignInHandler handler) override;
    void loginScreenPresented() override;
    void reportScore(const std::string& identifier, int64_t value, ReportCompletion completion) override;
    void showLeaderboard(std::function<void()> onClosed) override;
    void showNotificationBanner(const std::string& title, const std::string& message) override;

    // The board file's lines, oldest first.
    std::vector<std::string> boardLines() const;
    // Blocks until every report sent so far has been answered; for tests and shutdown.
    void waitForReports();

private:
    void answer(const SignInAnswer& answer);
    // The login screen's outcome.
    void signInAnswered(SignInOutcome outcome, const std::string& errorText);
    void workerLoop();

    Options _options;
    bool _authenticated = false;
    SignInHandler _handler;

    struct Report {
        std::string identifier;
        int64_t value;
        std::string failure;
        ReportCompletion completion;
        // Under way from the report until its completion ran (which posts the answer).
        engine::CCCountedWork work;
    };
    mutable std::mutex _mutex;  // guards everything below
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<Report> _reports;
    bool _busy = false;
    bool _quit = false;
    std::thread _worker;
};

}  // namespace razorbill
