#pragma once
// The messaging client (the WeChat-style client the share kit sends through): registration
// under the application identifier, incoming URLs addressed to it, and its responses.

#include <memory>
#include <string>

namespace razorbill {

// The client's send-message response.
struct MessagingResponse {
    int errorCode = 0;  // 0 success, -2 cancelled by the user, others failures
    std::string errorText;
};

class MessagingDelegate {
public:
    virtual ~MessagingDelegate() = default;
    virtual void onMessagingRequest() {}
    virtual void onMessagingResponse(const MessagingResponse& response) = 0;
};

class MessagingClient {
public:
    // The installed one; the program stops when none is.
    static MessagingClient* shared();
    static void install(std::unique_ptr<MessagingClient> client);

    virtual ~MessagingClient() = default;
    // An empty identifier registers nothing (false).
    virtual bool registerApp(const std::string& appId) = 0;
    virtual std::string registeredAppId() const = 0;
    // Takes a URL whose scheme is the registered identifier; responses it carries reach the
    // delegate (not owned) later on the main thread. False for any other URL.
    virtual bool handleOpenUrl(const std::string& url, MessagingDelegate* delegate) = 0;
    virtual bool isInstalled() const = 0;
};

}  // namespace razorbill
