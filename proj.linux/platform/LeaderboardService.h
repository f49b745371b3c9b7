#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The phone's leaderboard service as the leaderboard manager sees it.
class LeaderboardService {
public:
    // One answer of the sign-in.
    struct SignInAnswer {
        enum Kind { kSignedIn, kLoginScreen, kError };
        Kind kind = kSignedIn;
        int errorCode = 0;  // kErrorCancelled when the player cancelled
        std::string errorDescription;
    };
    static constexpr int kErrorCancelled = 2;

    using SignInHandler = std::function<void(const SignInAnswer&)>;
    // Called on a worker thread: empty error text on success. errorText is never absent.
    using ReportCompletion = std::function<void(bool ok, const std::string& errorText)>;

    // The installed service, or null before the program installs one.
    static LeaderboardService* shared();
    static void install(std::unique_ptr<LeaderboardService> service);

    virtual ~LeaderboardService() = default;

    virtual bool isAvailable() = 0;
    virtual bool isAuthenticated() = 0;
    // Starts the sign-in; the handler is called on the main thread, through the main queue,
    // once per answer (a login screen, then its outcome). kSignedIn and kError end it.
    virtual void authenticate(SignInHandler handler) = 0;
    // The login screen of a kLoginScreen answer is now up; its outcome follows.
    virtual void loginScreenPresented() = 0;
    // Sends a score on the service's worker thread.
    virtual void reportScore(const std::string& identifier, int64_t value, ReportCompletion completion) = 0;
    // The all-time leaderboard screen; onClosed runs on the main thread when it goes away.
    virtual void showLeaderboard(std::function<void()> onClosed) = 0;
    virtual void showNotificationBanner(const std::string& title, const std::string& message) = 0;
};
