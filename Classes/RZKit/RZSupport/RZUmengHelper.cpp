#include "RZKit/RZSupport/RZUmengHelper.h"

namespace razorbill {

void RZUmengHelper::event(const char* eventId, const char* label) {
    RZUmengEventLabel(eventId ? eventId : "", label ? label : "");
}

bool RZUmengHelper::updateOnlineConfig() { return RZUmengUpdateOnlineConfig(); }

engine::CCString* RZUmengHelper::getConfigParams(const char* name) {
    return RZUmengGetConfigParams(name ? name : "");
}

}  // namespace razorbill
