/*
 * Plays the leaderboard service locally: sign-in outcomes come from the configuration and scores
 * go to a text file. authenticate() stores one handler and posts its answers there; an outcome
 * with a login is answered first with the login screen, and loginScreenPresented() brings the
 * final answer. Reports pass through a queue to one worker thread, which writes the line and calls
 * the completion itself. _mutex guards the queue and the worker's flags, and is also held while
 * this object reads or writes the board.
 */
#include "platform/StandInLeaderboard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>

#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "platform/Configuration.h"
#include "platform/Journal.h"
#include "platform/LeaderboardPanels.h"
#include "platform/PathRules.h"
#include "platform/PresentedScreens.h"

namespace razorbill {

StandInLeaderboard::StandInLeaderboard(Options options) : _options(std::move(options)) {}

StandInLeaderboard::~StandInLeaderboard() {
    {
        std::lock_guard<std::mutex> guard(_mutex);
        // Set under the lock, so the worker cannot test the flag, miss the change and then sleep
        // through the wake-up.
        _quit = true;
    }
    _wake.notify_all();
    // The worker leaves only with an empty queue, so reports still waiting are handled and
    // completed before the join returns.
    if (_worker.joinable()) _worker.join();
}

// Splits at the first space: "login-failed No network" gives kSignInLoginThenFailed and the text
// "No network". errorText is written even for unknown words, outcome only for known ones.
bool StandInLeaderboard::parseSignInOutcome(const std::string& words, SignInOutcome* outcome,
                                            std::string* errorText) {
    const std::size_t space = words.find(' ');
    const std::string verb = words.substr(0, space);
    *errorText = space == std::string::npos ? std::string() : words.substr(space + 1);
    if (verb == "signed-in") {
        *outcome = kSignInSignedIn;
    } else if (verb == "login-signed-in") {
        *outcome = kSignInLoginThenSignedIn;
    } else if (verb == "login-cancelled") {
        *outcome = kSignInLoginThenCancelled;
    } else if (verb == "login-failed") {
        *outcome = kSignInLoginThenFailed;
    } else if (verb == "failed") {
        *outcome = kSignInFailed;
    } else {
        return false;
    }
    return true;
}

bool StandInLeaderboard::setSignInOutcome(const std::string& words) {
    SignInOutcome outcome;
    std::string text;
    // Parsed only as a check. The configuration keeps the words themselves, and configuredSignIn()
    // parses them again at each use.
    if (!parseSignInOutcome(words, &outcome, &text)) return false;
    Configuration::shared().setAnswer(kService, "SignIn", words);
    return true;
}

void StandInLeaderboard::setSignInOutcome(SignInOutcome outcome, const std::string& errorText) {
    static const char* const kWords[] = {"signed-in", "login-signed-in", "login-cancelled", "login-failed",
                                         "failed"};
    // The outcome is the index, so the words have to stand in the enum's order. A text follows
    // after one space, the form parseSignInOutcome() splits again.
    std::string words = kWords[outcome];
    if (!errorText.empty()) words += " " + errorText;
    Configuration::shared().setAnswer(kService, "SignIn", words);
}

// An empty text turns the failure off; any other makes the reports sent from now on fail with it.
// Reports already queued keep the outcome they were given.
void StandInLeaderboard::setReportFailure(const std::string& errorText) {
    Configuration::shared().setAnswer(kService, "ReportError", errorText);
}

ScriptVerbTable StandInLeaderboard::scriptVerbs() {
    return {
        {"leaderboard sign-in",
         {1, -1,
          [](const ScriptArgs& args) -> std::string {
              SignInOutcome outcome;
              std::string text;
              return parseSignInOutcome(joinedArgs(args, 0), &outcome, &text)
                         ? std::string()
                         : "expected signed-in, login-signed-in, login-cancelled, login-failed TEXT or "
                           "failed TEXT";
          },
          [](const ScriptArgs& args) { setSignInOutcome(joinedArgs(args, 0)); }}},
        {"leaderboard report",
         {1, -1, okOrFailArgs,
          [](const ScriptArgs& args) {
              const std::string text = joinedArgs(args, 1);
              // A bare "fail" needs a text of its own, because an empty one would mean success.
              setReportFailure(args[0] == "ok" ? "" : (text.empty() ? "Report failed." : text));
          }}},
    };
}

bool StandInLeaderboard::isAvailable() { return Configuration::shared().isServiceAvailable(kService); }

namespace {

// Whether the board's bytes hold the line whole.
bool holdsLine(const std::string& board, const std::string& text) {
    // A match counts only between line ends: "top 12" is found in "top 123", but the next byte is
    // '3', so the search goes on one byte further.
    for (size_t at = board.find(text); at != std::string::npos; at = board.find(text, at + 1)) {
        const size_t end = at + text.size();
        if ((at == 0 || board[at - 1] == '\n') && (end == board.size() || board[end] == '\n')) return true;
    }
    return false;
}

// Puts one line on the board unless it is there already, never through a planted link; false
// with the system's reason when the line is not all there (a line cut short is taken back,
// so the board stays whole lines). A board holds each score once, as the real service keeps
// a score sent again once: a report whose answer a killed run never saw is sent again by a
// later run, and must not show twice.
bool putLineOnce(const std::string& path, const std::string& text, std::string* reason) {
    // The board's folder is made with its first line, not with the stand-in.
    const size_t slash = path.rfind('/');
    // A bare file name or one directly under the root has no folder to make. If making it fails,
    // the open below fails and gives the reason.
    if (slash != std::string::npos && slash > 0) createFolders(path.substr(0, slash));
    // O_NOFOLLOW makes the open fail with ELOOP when the path's last part is a link. O_APPEND
    // sends each write to the end, whatever was read before.
    const int fd =
        ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        *reason = errno == ELOOP ? "a symbolic link, not a file" : std::strerror(errno);
        return false;
    }
    struct stat info;
    // Asked of the open descriptor rather than the path, so the file checked is the one written.
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!ok) *reason = "not a regular file";
    if (ok && static_cast<size_t>(info.st_size) > StandInLeaderboard::kMaxBoardFileSize) {
        *reason =
            "the board is larger than " + std::to_string(StandInLeaderboard::kMaxBoardFileSize) + " bytes";
        ok = false;
    }
    // From here on a failure clears ok instead of returning, so the descriptor is closed on every
    // path.
    std::string board(ok ? static_cast<size_t>(info.st_size) : 0, '\0');
    size_t read = 0;
    while (ok && read < board.size()) {
        // A read may bring fewer bytes than asked, so it goes on from where it stopped; zero bytes
        // before the known size means the file became shorter.
        const ssize_t n = ::pread(fd, &board[read], board.size() - read, static_cast<off_t>(read));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *reason = n < 0 ? std::strerror(errno) : "the board shrank while it was read";
            ok = false;
        } else {
            read += static_cast<size_t>(n);
        }
    }
    const std::string line = text + '\n';
    size_t done = 0;
    // A line already there skips the writing and leaves ok true, so the repeated score counts as
    // accepted.
    const bool already = ok && holdsLine(board, text);
    while (ok && !already && done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *reason = std::strerror(errno);
            ok = false;
        } else {
            done += static_cast<size_t>(n);
        }
    }
    // Cuts back to the size fstat() gave: on a board of 40 bytes, a line that failed after 5 more
    // is cut to 40 again. done is above zero only after the checks passed, so info is filled in.
    if (!ok && done > 0) {
        // Even when taking the part line back fails, the score is still not accepted.
        const int undone = ::ftruncate(fd, info.st_size);
        static_cast<void>(undone);
    }
    // close() stands first in the condition so that it runs after a failure too; its own error
    // counts only when there is no earlier reason to keep.
    if (::close(fd) != 0 && ok) {
        *reason = std::strerror(errno);
        ok = false;
    }
    return ok;
}

// The configured sign-in; unknown words sign in.
StandInLeaderboard::SignInOutcome configuredSignIn(std::string* errorText) {
    StandInLeaderboard::SignInOutcome outcome = StandInLeaderboard::kSignInSignedIn;
    const std::string words =
        Configuration::shared().answer(StandInLeaderboard::kService, "SignIn", "signed-in");
    if (!StandInLeaderboard::parseSignInOutcome(words, &outcome, errorText)) {
        outcome = StandInLeaderboard::kSignInSignedIn;
        // The parser has already stored what followed the unknown word, which is no error text for
        // a sign-in that succeeds.
        errorText->clear();
    }
    return outcome;
}

// A sign-in the configuration makes fail with its text.
StandInLeaderboard::SignInAnswer signInFailure(const std::string& errorText) {
    StandInLeaderboard::SignInAnswer reply;
    reply.kind = StandInLeaderboard::SignInAnswer::kError;
    reply.errorCode = 3;
    reply.errorDescription = errorText;
    Journal::write("leaderboard", "sign-in-failed", {{"error", errorText}});
    return reply;
}

}  // namespace

void StandInLeaderboard::answer(const SignInAnswer& answer) {
    // The posted function gets its own copy, so a later authenticate() does not redirect this
    // answer. _handler stays set because a login brings a second one.
    SignInHandler handler = _handler;
    _options.postToMainThread([handler, answer] {
        if (handler) handler(answer);
    });
}

void StandInLeaderboard::authenticate(SignInHandler handler) {
    _handler = std::move(handler);
    Journal::write("leaderboard", "sign-in");
    std::string errorText;
    const SignInOutcome outcome = configuredSignIn(&errorText);
    // Left as constructed when the sign-in succeeds; the other cases set its kind.
    SignInAnswer reply;
    switch (outcome) {
        case kSignInSignedIn:
            _authenticated = true;
            Journal::write("leaderboard", "signed-in");
            break;
        case kSignInFailed:
            reply = signInFailure(errorText);
            break;
        // The three outcomes with a login ask for the screen first; _authenticated is not touched
        // until signInAnswered().
        default:
            reply.kind = SignInAnswer::kLoginScreen;
            break;
    }
    answer(reply);
}

void StandInLeaderboard::loginScreenPresented() {
    Journal::write("leaderboard", "login-screen");
    if (PresentedScreens::playerAnswers()) {
        // The player signs in or cancels on the screen.
        PresentedScreens::Screen screen;
        screen.name = "leaderboard-login";
        screen.content = LeaderboardPanels::login();
        screen.backButton = LeaderboardPanels::kCancel;
        // A button other than kSignIn counts as cancelling. The function uses this service, which
        // has to exist for as long as the screen can call it.
        screen.onButton = [this](int button) {
            signInAnswered(
                button == LeaderboardPanels::kSignIn ? kSignInLoginThenSignedIn : kSignInLoginThenCancelled,
                std::string());
        };
        PresentedScreens::show(std::move(screen));
        return;
    }
    std::string errorText;
    // Read again rather than kept from authenticate(), so an outcome the script sets in between is
    // the one that counts.
    const SignInOutcome outcome = configuredSignIn(&errorText);
    signInAnswered(outcome, errorText);
}

void StandInLeaderboard::signInAnswered(SignInOutcome outcome, const std::string& errorText) {
    SignInAnswer reply;
    switch (outcome) {
        case kSignInLoginThenCancelled:
            reply.kind = SignInAnswer::kError;
            reply.errorCode = kErrorCancelled;
            reply.errorDescription = "The requested operation has been cancelled.";
            Journal::write("leaderboard", "sign-in-cancelled");
            break;
        case kSignInLoginThenFailed:
            reply = signInFailure(errorText);
            break;
        default:
            _authenticated = true;
            Journal::write("leaderboard", "signed-in");
            break;
    }
    answer(reply);
}

void StandInLeaderboard::reportScore(const std::string& identifier, int64_t value,
                                     ReportCompletion completion) {
    Journal::write("leaderboard", "report", {{"board", identifier}, {"score", std::to_string(value)}});
    {
        std::lock_guard<std::mutex> guard(_mutex);
        // The configuration is the main thread's: the outcome goes with the report.
        _reports.push_back({identifier, value, Configuration::shared().answer(kService, "ReportError"),
                            std::move(completion), engine::CCCountedWork()});
        // The first report starts the thread, and later ones find it joinable. It cannot take the
        // report before this lock is released.
        if (!_worker.joinable()) _worker = std::thread(&StandInLeaderboard::workerLoop, this);
    }
    _wake.notify_all();
}

void StandInLeaderboard::workerLoop() {
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _quit || !_reports.empty(); });
        // The queue is tested, not _quit, so a wake-up for quitting still works through the
        // reports that are left.
        if (_reports.empty()) return;
        Report report = std::move(_reports.front());
        _reports.pop_front();
        // The report has left the queue but is not done. Without this flag waitForReports() could
        // return before its completion has run.
        _busy = true;
        std::string failure = report.failure;
        // A configured failure keeps the score off the board. Without a board path the report is
        // accepted and nothing is written.
        if (failure.empty() && !_options.boardFilePath.empty()) {
            // Accepted only once the line is on the board.
            std::string reason;
            if (!putLineOnce(_options.boardFilePath, report.identifier + ' ' + std::to_string(report.value),
                             &reason)) {
                engine::CCLog("StandInLeaderboard::workerLoop(): %s: %s", _options.boardFilePath.c_str(),
                              reason.c_str());
                failure = reason;
            }
        }
        lock.unlock();
        // Called on the worker thread without the lock, so a completion may call reportScore(). It
        // must not call waitForReports(), which would wait for _busy to fall while holding the
        // worker here.
        if (report.completion) report.completion(failure.empty(), failure);
        report.work.finish();
        lock.lock();
        _busy = false;
        _idle.notify_all();
    }
}

void StandInLeaderboard::waitForReports() {
    std::unique_lock<std::mutex> lock(_mutex);
    // A report that a completion sends before returning is waited for too, since it is in the
    // queue by the time _busy falls.
    _idle.wait(lock, [this] { return _reports.empty() && !_busy; });
}

std::vector<std::string> StandInLeaderboard::boardLines() const {
    std::vector<std::string> lines;
    // The worker holds the same lock while it writes, so a line it has half written is not read.
    std::lock_guard<std::mutex> guard(_mutex);
    std::string text;
    // A board that cannot be read, as before the first score, gives an empty list rather than an
    // error.
    if (!engine::ccReadDataFile(_options.boardFilePath, kMaxBoardFileSize, &text, nullptr, nullptr, false))
        return lines;
    std::istringstream board(text);
    // The newline that ends the last line adds no empty entry: "a 1\nb 2\n" gives two lines.
    for (std::string line; std::getline(board, line);) lines.push_back(line);
    return lines;
}

void StandInLeaderboard::showLeaderboard(std::function<void()> onClosed) {
    std::vector<std::string> lines = boardLines();
    Journal::write("leaderboard", "show", {{"scores", std::to_string(lines.size())}});
    // Holds copies of the post function and the callback but not this service, so a screen closed
    // later does not depend on it. Both ways of closing reach onClosed through the post.
    auto closed = [post = _options.postToMainThread, onClosed] {
        post([onClosed] {
            if (onClosed) onClosed();
        });
    };
    if (!PresentedScreens::playerAnswers()) {
        // Headless the screen closes at once.
        closed();
        return;
    }
    PresentedScreens::Screen screen;
    screen.name = "leaderboard";
    screen.content = LeaderboardPanels::board(lines);
    screen.backButton = LeaderboardPanels::kDone;
    screen.onButton = [closed](int) { closed(); };
    PresentedScreens::show(std::move(screen));
}

void StandInLeaderboard::showNotificationBanner(const std::string& title, const std::string& message) {
    Journal::write("leaderboard", "banner", {{"title", title}, {"message", message}});
}

}  // namespace razorbill
