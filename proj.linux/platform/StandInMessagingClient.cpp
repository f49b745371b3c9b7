/*
 * Answers for an external messaging app. registerApp has to store an identifier first, because
 * handleOpenUrl and isInstalled both refuse while it is empty. handleOpenUrl reads the configured
 * response as the URL arrives, journals its code and posts it to the main queue, and the script
 * verb sets the two answers it reads.
 */
#include "platform/StandInMessagingClient.h"

#include <cstdlib>

#include "platform/Configuration.h"
#include "platform/ControlScript.h"
#include "platform/Journal.h"
#include "platform/MainQueue.h"
#include "platform/UrlService.h"

namespace razorbill {

namespace {

const char* const kService = "messaging";

// Takes an optional minus and digits, ten characters at most with the sign: "-12" passes; "", "-"
// and "+3" do not.
bool isWholeNumber(const std::string& text) {
    size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
    if (start >= text.size() || text.size() > 10) return false;
    for (size_t i = start; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

}  // namespace

bool StandInMessagingClient::registerApp(const std::string& appId) {
    if (appId.empty()) {
        Journal::write(kService, "register-skipped");
        return false;
    }
    appId_ = appId;
    Journal::write(kService, "register");
    return true;
}

bool StandInMessagingClient::isInstalled() const {
    return !appId_.empty() && Configuration::shared().isServiceAvailable(kService) &&
           Configuration::shared().isSchemeInstalled(appId_);
}

bool StandInMessagingClient::handleOpenUrl(const std::string& url, MessagingDelegate* delegate) {
    // The colon makes the bare identifier look like a URL, so both sides go through the same
    // scheme parsing.
    if (appId_.empty() || UrlService::schemeOf(url) != UrlService::schemeOf(appId_ + ":")) return false;
    const Configuration& configuration = Configuration::shared();
    std::string code = configuration.answer(kService, "ResponseCode", "0");
    // Without this, atoi would read a word such as "abc" as 0, the success code.
    if (!isWholeNumber(code)) code = "-1";
    MessagingResponse response;
    response.errorCode = std::atoi(code.c_str());
    response.errorText = configuration.answer(kService, "ResponseText");
    Journal::write(kService, "handle-url", {{"code", std::to_string(response.errorCode)}});
    // The response is copied but the delegate is a bare pointer, so it must live until the post
    // has run. Without a delegate the URL still counts as handled.
    if (delegate) MainQueue::post([delegate, response]() { delegate->onMessagingResponse(response); });
    return true;
}

ScriptVerbTable StandInMessagingClient::scriptVerbs() {
    return {
        {"messaging response",
         {1, -1,
          [](const ScriptArgs& args) -> std::string {
              return isWholeNumber(args[0]) ? std::string()
                                            : "the response code \"" + args[0] + "\" is not a whole number";
          },
          [](const ScriptArgs& args) {
              std::string text;
              // Joins the words after the code with single spaces. A code given alone stores an
              // empty text, which clears the one set before.
              for (size_t i = 1; i < args.size(); ++i) text += (i > 1 ? " " : "") + args[i];
              Configuration::shared().setAnswer(kService, "ResponseCode", args[0]);
              Configuration::shared().setAnswer(kService, "ResponseText", text);
          }}},
    };
}

}  // namespace razorbill
