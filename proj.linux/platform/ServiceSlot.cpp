/*
 * Keeps the emptying functions of the slots in order of installation, each once, and runs them
 * from the last to the first.
 */
#include "platform/ServiceSlot.h"

#include <algorithm>
#include <vector>

namespace razorbill {

namespace {

std::vector<void (*)()>& installedSlots() {
    static std::vector<void (*)()> slots;
    return slots;
}

}  // namespace

namespace service_slots {

void noteInstalled(void (*empty)()) {
    std::vector<void (*)()>& slots = installedSlots();
    slots.erase(std::remove(slots.begin(), slots.end(), empty), slots.end());
    slots.push_back(empty);
}

}  // namespace service_slots

void uninstallServices() {
    std::vector<void (*)()>& slots = installedSlots();
    while (!slots.empty()) {
        void (*empty)() = slots.back();
        // Taken off before the call, so a service noted while another is being destroyed is still
        // emptied by this loop.
        slots.pop_back();
        empty();
    }
}

}  // namespace razorbill
