/*
 * Passes analytics calls on in two steps: the class methods turn null texts into empty ones, then
 * the global functions look up their entry in the bridge table and call it at once. A caller that
 * uses a global function directly skips the null step, so its null reaches the entry unchanged.
 */
#include "RZKit/RZSupport/RZUmengHelper.h"

#include "RZKit/RZSupport/RZBridge.h"

namespace razorbill {

void RZUmengHelper::event(const char* eventId, const char* label) {
    RZUmengEventLabel(eventId ? eventId : "", label ? label : "");
}

bool RZUmengHelper::updateOnlineConfig() { return RZUmengUpdateOnlineConfig(); }

engine::CCString* RZUmengHelper::getConfigParams(const char* name) {
    return RZUmengGetConfigParams(name ? name : "");
}

}  // namespace razorbill

using razorbill::RZBridge;
using razorbill::RZBridgeTable;

void RZUmengEventLabel(const char* eventId, const char* label) {
    RZBridge::entry(&RZBridgeTable::umengEventLabel, "RZUmengEventLabel")(eventId, label);
}

bool RZUmengUpdateOnlineConfig() {
    return RZBridge::entry(&RZBridgeTable::umengUpdateOnlineConfig, "RZUmengUpdateOnlineConfig")();
}

engine::CCString* RZUmengGetConfigParams(const char* name) {
    return RZBridge::entry(&RZBridgeTable::umengGetConfigParams, "RZUmengGetConfigParams")(name);
}
