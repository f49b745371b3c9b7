// Bridge of the analytics facade: for now events are only journaled and no online
// parameter is known.
#include "RZKit/RZSupport/RZBridge.h"
#include "RZKit/RZSupport/RZUmengHelper.h"

void RZUmengEventLabel(const char* eventId, const char* label) {
    RZJournal("analytics", "event", {{"event", eventId ? eventId : ""}, {"label", label ? label : ""}});
}

bool RZUmengUpdateOnlineConfig() {
    RZJournal("analytics", "update-online-config");
    return true;
}

engine::CCString* RZUmengGetConfigParams(const char*) { return nullptr; }
