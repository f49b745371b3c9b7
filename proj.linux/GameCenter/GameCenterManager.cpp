/*
 * Signs the player in and carries scores to the leaderboard service, holding on to those it has
 * not accepted. A score passes from reportScore into _queue and its file, then through sendScore
 * to the service, and the answer returns to didReportScore, which leaves the entry queued or
 * removes it and sends one that waits. _inFlight lists what is sent and unanswered; nextWaiting
 * compares it with _queue so that no copy goes out twice. Callbacks hold a weak pointer to _self,
 * not the manager itself.
 */
#include "GameCenter/GameCenterManager.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "RZKit/RZSupport/RZGameCenter.h"
#include "RZKit/RZSupport/RZLanguageHelper.h"
#include "engine/platform/CCCommon.h"
#include "platform/Journal.h"

namespace {

std::mutex& sharedLock() {
    static std::mutex lock;
    return lock;
}

std::unique_ptr<GameCenterManager>& sharedManager() {
    static std::unique_ptr<GameCenterManager> manager;
    return manager;
}

bool chinese() { return razorbill::RZLanguageHelper::getCurrentLanguage() == razorbill::kRZLanguageChinese; }

}  // namespace

GameCenterManager::GameCenterManager(LeaderboardService* service, Host host)
    : _service(service), _host(std::move(host)), _self(std::make_shared<GameCenterManager*>(this)) {
    // Scores left from an earlier run are only loaded here. They go out one at a time, once a
    // newly reported score has been accepted.
    if (!_host.queueFilePath.empty()) _queue = LeaderboardQueue::load(_host.queueFilePath);
}

// Dropping the last reference would not be enough: a callback that has already locked its weak
// pointer keeps the cell alive, and must then read null from it.
GameCenterManager::~GameCenterManager() { *_self = nullptr; }

GameCenterManager* GameCenterManager::sharedGameCenterManager() {
    std::lock_guard<std::mutex> guard(sharedLock());
    return sharedManager().get();
}

void GameCenterManager::setShared(std::unique_ptr<GameCenterManager> manager) {
    std::lock_guard<std::mutex> guard(sharedLock());
    // The previous manager is destroyed inside this assignment with the lock held, so nothing its
    // destructor runs may call sharedGameCenterManager(): std::mutex is not recursive.
    sharedManager() = std::move(manager);
}

bool GameCenterManager::isGameCenterAvailable() {
    return _service && _service->isAvailable() && _host.systemVersionAtLeast(4.1f);
}

bool GameCenterManager::authenticated() { return _service && _service->isAuthenticated(); }

void GameCenterManager::authenticateLocalUser() {
    if (!isGameCenterAvailable() || _userCancelled || authenticated()) return;
    // Set before the call: a service that answers at once clears it in didAuthenticateLocalUser,
    // and setting it afterwards would leave it on.
    _isAuthenticating = true;
    std::weak_ptr<GameCenterManager*> self = _self;
    _service->authenticate([self](const LeaderboardService::SignInAnswer& answer) {
        auto manager = self.lock();
        if (manager && *manager) (*manager)->didAuthenticateLocalUser(&answer);
    });
}

void GameCenterManager::didAuthenticateLocalUser(const LeaderboardService::SignInAnswer* answer) {
    switch (answer->kind) {
        case LeaderboardService::SignInAnswer::kError:
            // Only a cancel is remembered, and it blocks sign-in until setUserCancelled(false).
            // After another error authenticateLocalUser can simply be called again.
            if (answer->errorCode == LeaderboardService::kErrorCancelled) _userCancelled = true;
            _isAuthenticating = false;
            showNotificationBanner("", answer->errorDescription);
            break;
        case LeaderboardService::SignInAnswer::kLoginScreen:
            // _isAuthenticating stays on, since the sign-in ends only with a later error or
            // signed-in answer. Until then showLeaderboard shows the waiting alert.
            _service->loginScreenPresented();
            break;
        case LeaderboardService::SignInAnswer::kSignedIn:
            _isAuthenticating = false;
            break;
    }
}

void GameCenterManager::reportScore(int64_t score, const std::string& identifier) {
    if (identifier.empty() || score == 0 || !isGameCenterAvailable() || !authenticated()) return;
    // Queued (and saved) before it is sent: a run that ends before the answer keeps it.
    const LeaderboardQueue::Entry entry{identifier, score};
    // The queue does not keep an identifier longer than kMaxIdentifierLength, yet such a score is
    // still sent once below.
    _queue.push(entry);
    saveQueue();
    sendScore(entry);
}

void GameCenterManager::sendScore(const LeaderboardQueue::Entry& entry) {
    // Recorded before the service is called, so that the answer finds it however soon it comes.
    _inFlight.push_back(entry);
    std::weak_ptr<GameCenterManager*> self = _self;
    // A copy for the worker thread, which must not reach into a manager that may be gone by then.
    auto post = _host.postToMainThread;
    _service->reportScore(entry.identifier, entry.value,
                          [self, post, entry](bool ok, const std::string& errorText) {
                              // Worker thread: only hand the answer over.
                              post([self, entry, ok, errorText] {
                                  auto manager = self.lock();
                                  if (manager && *manager) (*manager)->didReportScore(entry, ok, errorText);
                              });
                          });
}

bool GameCenterManager::nextWaiting(LeaderboardQueue::Entry* waiting) const {
    // The newest queued entry with more copies in the queue (from it on) than are in flight.
    const std::vector<LeaderboardQueue::Entry>& entries = _queue.entries();
    // The index is compared before it is decremented, so it runs from the last entry down to 0 and
    // an empty queue skips the loop.
    for (std::size_t i = entries.size(); i-- > 0;) {
        // Equal entries are told apart by counting. With the queue A, B, A and one A in flight,
        // the last A counts 1 queued against 1 sent and is passed over, then B counts 1 against 0
        // and is chosen. With B in flight too, the first A is chosen, 2 against 1.
        const std::size_t queued =
            static_cast<std::size_t>(std::count(entries.begin() + i, entries.end(), entries[i]));
        const std::size_t sent =
            static_cast<std::size_t>(std::count(_inFlight.begin(), _inFlight.end(), entries[i]));
        if (queued > sent) {
            *waiting = entries[i];
            return true;
        }
    }
    return false;
}

void GameCenterManager::didReportScore(const LeaderboardQueue::Entry& entry, bool ok,
                                       const std::string& errorText) {
    const auto sent = std::find(_inFlight.begin(), _inFlight.end(), entry);
    // One copy only: the same score may be in flight twice, and each answer settles one. A copy
    // left behind would make nextWaiting take a waiting score for one already sent.
    if (sent != _inFlight.end()) _inFlight.erase(sent);
    razorbill::Journal::write(
        "leaderboard", ok ? "report-accepted" : "report-failed",
        {{"board", entry.identifier}, {"score", std::to_string(entry.value)}, {"error", errorText}});
    if (!ok) {
        // It stays queued, on disk since it was sent.
        razorbill::RZGameCenter::didReportScoreFailed(errorText.c_str(), entry.identifier.c_str());
        // A failure ends the chain, so a service that is down is not called in a loop. The entry
        // counts as waiting again and goes out after a later success.
        return;
    }
    // Only an accepted score leaves the file.
    if (_queue.remove(entry)) saveQueue();
    LeaderboardQueue::Entry waiting;
    // Must follow the removal above: the accepted score is no longer in flight, so while still
    // queued it would be chosen and sent again.
    if (nextWaiting(&waiting)) sendScore(waiting);
    razorbill::RZGameCenter::didReportScore(static_cast<int>(entry.value), entry.identifier.c_str());
}

void GameCenterManager::saveQueue() {
    if (_host.queueFilePath.empty()) return;
    std::string reason;
    // The whole queue is written each time, so after a failed save the next successful one brings
    // the file up to date.
    if (_queue.save(_host.queueFilePath, &reason)) return;
    engine::CCLog("GameCenterManager::saveQueue(): %s: %s", _host.queueFilePath.c_str(), reason.c_str());
    razorbill::Journal::write("leaderboard", "queue-save-failed",
                              {{"file", _host.queueFilePath}, {"error", reason}});
}

void GameCenterManager::showLeaderboard() {
    const bool zh = chinese();
    const char* title = zh ? "温馨提示" : "Notice";
    const char* button = zh ? "确定" : "OK";
    if (_isAuthenticating) {
        _host.showAlert(title, zh ? "正在连接游戏中心请稍等。" : "Waiting for connecting game center.",
                        button);
    } else if (authenticated()) {
        _service->showLeaderboard([] {});
    } else if (!_userCancelled) {
        // This only starts the sign-in. The board does not open when it succeeds; the player has
        // to ask for it again.
        authenticateLocalUser();
    } else {
        _host.showAlert(title,
                        zh ? "游戏中心未登陆, 请到游戏中心应用登陆。"
                           : "Game Center is not enabled, please enable it from Game Center Application.",
                        button);
    }
}

void GameCenterManager::showNotificationBanner(const std::string& title, const std::string& message) {
    if (_service) _service->showNotificationBanner(title, message);
}
