#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameCenter/LeaderboardQueue.h"
#include "platform/LeaderboardService.h"

// Signs the player in to the leaderboard service, reports scores, keeps every score not yet
// accepted in a queue file (saved before the report is sent; a score leaves it only once
// its report is answered accepted, so a run ending at any point loses none), sends a waiting
// one again after each success, and shows the leaderboard or explains why it cannot. Main thread only, but
// for the service's report completions, which are handed back to the main thread before any state is touched.
class GameCenterManager {
public:
    // What the manager needs of the platform besides the service.
    struct Host {
        std::function<void(std::function<void()>)> postToMainThread;
        // A plain alert with one button.
        std::function<void(const std::string& title, const std::string& message, const std::string& button)>
            showAlert;
        // The device's system version is at least the one given.
        std::function<bool(float)> systemVersionAtLeast;
        // Where the queue of refused reports lives; empty keeps it in memory only.
        std::string queueFilePath;
    };

    // The service is not owned: it outlives the manager.
    GameCenterManager(LeaderboardService* service, Host host);
    ~GameCenterManager();

    // The process's manager (null until the program installs one). Under a lock: reports are
    // answered from another thread.
    static GameCenterManager* sharedGameCenterManager();
    // Replaces (or, with null, drops) the process's manager; for the program's start and tests.
    static void setShared(std::unique_ptr<GameCenterManager> manager);

    bool isGameCenterAvailable();
    bool authenticated();
    bool isAuthenticating() const { return _isAuthenticating; }
    bool userCancelled() const { return _userCancelled; }
    void setUserCancelled(bool cancelled) { _userCancelled = cancelled; }

    void authenticateLocalUser();
    // Ignored for an empty identifier, a score of 0, an unavailable service or a player who
    // is not signed in.
    void reportScore(int64_t score, const std::string& identifier);
    void showLeaderboard();
    void showNotificationBanner(const std::string& title, const std::string& message);

    const LeaderboardQueue& queue() const { return _queue; }

private:
    void sendScore(const LeaderboardQueue::Entry& entry);
    void didAuthenticateLocalUser(const LeaderboardService::SignInAnswer* answer);
    void didReportScore(const LeaderboardQueue::Entry& entry, bool ok, const std::string& errorText);
    // The newest queued score that is not already being sent; false when there is none.
    bool nextWaiting(LeaderboardQueue::Entry* waiting) const;
    void saveQueue();

    LeaderboardService* _service;
    Host _host;
    LeaderboardQueue _queue;
    // Sent and not yet answered (each also in _queue while it fits there).
    std::vector<LeaderboardQueue::Entry> _inFlight;
    bool _userCancelled = false;
    bool _isAuthenticating = false;
    // Lets report completions that arrive after the manager is gone find nobody.
    std::shared_ptr<GameCenterManager*> _self;
};
