#pragma once
#include "engine/cocoa/CCString.h"

namespace razorbill {

// The game's door to the analytics service and its online parameters. Main thread only.
class RZUmengHelper {
public:
    // Logs the event with the label; null texts are taken as empty.
    static void event(const char* eventId, const char* label);
    // Asks the service to fetch the online parameters again (in the background); always true.
    static bool updateOnlineConfig();
    // The online parameter's cached value (autoreleased), or null when the service has none.
    // A null name is read as the empty name.
    static engine::CCString* getConfigParams(const char* name);
};

}  // namespace razorbill

// Forwarders to the installed bridge table (RZBridge.h).
void RZUmengEventLabel(const char* eventId, const char* label);
bool RZUmengUpdateOnlineConfig();
engine::CCString* RZUmengGetConfigParams(const char* name);
