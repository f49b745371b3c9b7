/*
 * Turns the words of a setting or script line into an outcome, and an outcome's kind back into a
 * word.
 */
#include "platform/ComposeOutcome.h"

bool ComposeOutcome::parse(const std::string& words, ComposeOutcome* outcome) {
    const std::size_t space = words.find(' ');
    // Without a space, substr() takes the whole string as the verb. "failed no network" gives
    // "failed" and the text "no network".
    const std::string verb = words.substr(0, space);
    const std::string text = space == std::string::npos ? std::string() : words.substr(space + 1);
    ComposeOutcome parsed;
    parsed.text = text;
    if (verb == "sent" || verb == "completed") {
        parsed.kind = kSent;
    } else if (verb == "saved") {
        parsed.kind = kSaved;
    } else if (verb == "cancelled") {
        parsed.kind = kCancelled;
    } else if (verb == "failed") {
        parsed.kind = kFailed;
    } else {
        return false;
    }
    // Written only for a known verb; a null outcome just tests the words.
    if (outcome) *outcome = parsed;
    return true;
}

const char* ComposeOutcome::name() const {
    switch (kind) {
        case kSent:
            return "sent";
        case kSaved:
            return "saved";
        case kFailed:
            return "failed";
        default:
            return "cancelled";
    }
}
