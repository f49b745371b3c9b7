/*
 * Keeps the installed alert service in one slot and adds two helpers: the button order and a
 * one-button message.
 */
#include "platform/AlertService.h"

#include "platform/ServiceSlot.h"

namespace razorbill {

namespace {

using Slot = ServiceSlot<AlertService>;

}  // namespace

// With cancel "No" and others "Yes", "Later", No is 0 and Yes is 1; without a cancel button Yes is
// 0.
std::vector<std::string> AlertRequest::buttons() const {
    std::vector<std::string> all;
    if (!cancelButton.empty()) all.push_back(cancelButton);
    all.insert(all.end(), otherButtons.begin(), otherButtons.end());
    return all;
}

AlertService* AlertService::shared() { return Slot::require("AlertService::shared()", "alert service"); }

void AlertService::install(std::unique_ptr<AlertService> service) { Slot::install(std::move(service)); }

void AlertService::showMessage(const std::string& title, const std::string& message,
                               const std::string& button) {
    AlertRequest request;
    request.title = title;
    request.message = message;
    request.cancelButton = button;
    // The tag stays 0, the default.
    shared()->show(request, nullptr);
}

}  // namespace razorbill
