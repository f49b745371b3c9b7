#pragma once
#include <string>

// How a composer or share screen the player is shown ends, as the stand-ins play it: set
// by the settings or the control script ("sent", "saved", "cancelled", "failed TEXT",
// "completed ACTIVITY") for every screen that comes up after.
struct ComposeOutcome {
    enum Kind { kSent, kSaved, kCancelled, kFailed };
    Kind kind = kCancelled;
    // The error text of kFailed, the chosen activity of a completed share sheet.
    std::string text;

    // False for words it does not know; "completed ACTIVITY" is kSent with the activity.
    static bool parse(const std::string& words, ComposeOutcome* outcome);
    const char* name() const;
};
