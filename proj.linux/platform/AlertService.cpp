#include "platform/AlertService.h"

#include "platform/StandInAlertService.h"

namespace razorbill {

namespace {

std::unique_ptr<AlertService>& slot() {
    static std::unique_ptr<AlertService> service;
    return service;
}

}  // namespace

std::vector<std::string> AlertRequest::buttons() const {
    std::vector<std::string> all;
    if (!cancelButton.empty()) all.push_back(cancelButton);
    all.insert(all.end(), otherButtons.begin(), otherButtons.end());
    return all;
}

AlertService* AlertService::shared() {
    if (!slot()) slot() = std::make_unique<StandInAlertService>();
    return slot().get();
}

void AlertService::install(std::unique_ptr<AlertService> service) { slot() = std::move(service); }

}  // namespace razorbill
