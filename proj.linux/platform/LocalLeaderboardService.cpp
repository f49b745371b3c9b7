/*
 * Plays the leaderboard service locally: a preset outcome decides each sign-in, and one worker
 * thread appends reported scores to a board file. authenticate() either settles the sign-in or
 * answers with a login screen, and then loginScreenPresented() must be called to settle it.
 * Sign-in answers go through postToMainThread, while report completions run on the worker. _mutex
 * covers the report queue, its flags, the failure text and the board file, but not the sign-in
 * fields, so the sign-in calls belong on one thread.
 */
#include "platform/LocalLeaderboardService.h"

#include <fstream>
#include <utility>

#include "RZKit/RZSupport/RZBridge.h"

LocalLeaderboardService::LocalLeaderboardService(Options options)
    : _options(std::move(options)), _available(_options.available) {
    // Started in the body, when all members are constructed, because workerLoop() uses the mutex,
    // the condition and the queue at once.
    _worker = std::thread(&LocalLeaderboardService::workerLoop, this);
}

LocalLeaderboardService::~LocalLeaderboardService() {
    {
        std::lock_guard<std::mutex> guard(_mutex);
        // Set under the mutex so that the worker cannot miss it between testing its condition and
        // going to sleep. The join then lasts until reports already queued are written and
        // completed.
        _quit = true;
    }
    _wake.notify_all();
    _worker.join();
}

// Splits at the first space: "failed no network" gives the verb "failed" and the text "no
// network". An unknown verb returns false and leaves the earlier outcome in force.
bool LocalLeaderboardService::setSignInOutcome(const std::string& words) {
    const std::size_t space = words.find(' ');
    const std::string verb = words.substr(0, space);
    const std::string text = space == std::string::npos ? std::string() : words.substr(space + 1);
    if (verb == "signed-in") {
        setSignInOutcome(kSignInSignedIn);
    } else if (verb == "login-signed-in") {
        setSignInOutcome(kSignInLoginThenSignedIn);
    } else if (verb == "login-cancelled") {
        setSignInOutcome(kSignInLoginThenCancelled);
    } else if (verb == "login-failed") {
        setSignInOutcome(kSignInLoginThenFailed, text);
    } else if (verb == "failed") {
        setSignInOutcome(kSignInFailed, text);
    } else {
        return false;
    }
    return true;
}

void LocalLeaderboardService::setSignInOutcome(SignInOutcome outcome, const std::string& errorText) {
    _signInOutcome = outcome;
    _signInErrorText = errorText;
}

void LocalLeaderboardService::setReportFailure(const std::string& errorText) {
    std::lock_guard<std::mutex> guard(_mutex);
    _reportFailure = errorText;
}

void LocalLeaderboardService::answer(const SignInAnswer& answer) {
    // The task holds its own copy of the handler and not the service, so a later authenticate()
    // cannot redirect an answer already posted.
    SignInHandler handler = _handler;
    _options.postToMainThread([handler, answer] {
        if (handler) handler(answer);
    });
}

void LocalLeaderboardService::authenticate(SignInHandler handler) {
    _handler = std::move(handler);
    RZJournal("leaderboard", "sign-in");
    SignInAnswer reply;
    switch (_signInOutcome) {
        case kSignInSignedIn:
            // Changed before the answer is posted, so the handler already finds the new state.
            _authenticated = true;
            RZJournal("leaderboard", "signed-in");
            break;
        case kSignInFailed:
            reply.kind = SignInAnswer::kError;
            reply.errorCode = 3;
            reply.errorDescription = _signInErrorText;
            RZJournal("leaderboard", "sign-in-failed", {{"error", _signInErrorText}});
            break;
        // The login outcomes end up here; nothing is settled until loginScreenPresented() is
        // called.
        default:
            reply.kind = SignInAnswer::kLoginScreen;
            break;
    }
    answer(reply);
}

void LocalLeaderboardService::loginScreenPresented() {
    RZJournal("leaderboard", "login-screen");
    SignInAnswer reply;
    // The outcome is read afresh, so one set while the login screen is up is the one that counts.
    switch (_signInOutcome) {
        case kSignInLoginThenCancelled:
            reply.kind = SignInAnswer::kError;
            reply.errorCode = kErrorCancelled;
            reply.errorDescription = "The requested operation has been cancelled.";
            RZJournal("leaderboard", "sign-in-cancelled");
            break;
        case kSignInLoginThenFailed:
            reply.kind = SignInAnswer::kError;
            reply.errorCode = 3;
            reply.errorDescription = _signInErrorText;
            RZJournal("leaderboard", "sign-in-failed", {{"error", _signInErrorText}});
            break;
        default:
            _authenticated = true;
            RZJournal("leaderboard", "signed-in");
            break;
    }
    answer(reply);
}

void LocalLeaderboardService::reportScore(const std::string& identifier, int64_t value,
                                          ReportCompletion completion) {
    RZJournal("leaderboard", "report", {{"board", identifier}, {"score", std::to_string(value)}});
    {
        std::lock_guard<std::mutex> guard(_mutex);
        _reports.push_back({identifier, value, std::move(completion)});
    }
    _wake.notify_all();
}

void LocalLeaderboardService::workerLoop() {
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        // Waiting releases the mutex, which lets reportScore() add to the queue meanwhile.
        _wake.wait(lock, [this] { return _quit || !_reports.empty(); });
        // Waking with an empty queue means _quit is set. Reports still queued at that point are
        // worked off first, one per turn.
        if (_reports.empty()) return;
        Report report = std::move(_reports.front());
        _reports.pop_front();
        // Set under the same lock as the pop, so waitForReports() cannot take an empty queue for
        // finished work while this report is under way.
        _busy = true;
        const std::string failure = _reportFailure;
        if (failure.empty() && !_options.boardFilePath.empty()) {
            // Opened for one report and closed at the end of this block, still under the mutex, so
            // boardLines() never reads a half-written line.
            std::ofstream board(_options.boardFilePath, std::ios::app);
            board << report.identifier << ' ' << report.value << '\n';
        }
        // The completion runs unlocked and may therefore call reportScore() again. It must not
        // call waitForReports(), which would wait for the very report being completed.
        lock.unlock();
        if (report.completion) report.completion(failure.empty(), failure);
        lock.lock();
        _busy = false;
        _idle.notify_all();
    }
}

void LocalLeaderboardService::waitForReports() {
    std::unique_lock<std::mutex> lock(_mutex);
    _idle.wait(lock, [this] { return _reports.empty() && !_busy; });
}

std::vector<std::string> LocalLeaderboardService::boardLines() const {
    std::vector<std::string> lines;
    std::lock_guard<std::mutex> guard(_mutex);
    // A file that cannot be opened, such as one not yet written, gives an empty list.
    std::ifstream board(_options.boardFilePath);
    for (std::string line; std::getline(board, line);) lines.push_back(line);
    return lines;
}

void LocalLeaderboardService::showLeaderboard(std::function<void()> onClosed) {
    std::vector<std::string> lines = boardLines();
    RZJournal("leaderboard", "show", {{"scores", std::to_string(lines.size())}});
    // The stand-in's screen closes at once.
    _options.postToMainThread([onClosed] {
        if (onClosed) onClosed();
    });
}

void LocalLeaderboardService::showNotificationBanner(const std::string& title, const std::string& message) {
    RZJournal("leaderboard", "banner", {{"title", title}, {"message", message}});
}
