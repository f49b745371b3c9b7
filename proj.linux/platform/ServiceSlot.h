#pragma once
// Where a service interface's one instance lives: what the program's wiring function or a
// test installs, and nothing else (no service makes its stand-in by itself). Main thread.
//
// Every slot given a service is noted, so that the program's parts can empty them all while
// the journal and the main queue they use are still up (uninstallServices()).

#include <memory>

#include "engine/platform/CCCommon.h"

namespace razorbill {

// Empties every slot that holds a service, the last installed first.
void uninstallServices();

namespace service_slots {
// Notes a slot's emptying function (once; a slot installed again moves to the end).
void noteInstalled(void (*empty)());
}  // namespace service_slots

template <class Service>
class ServiceSlot {
public:
    // The installed service, or null.
    static Service* get() { return slot().get(); }
    // The installed service; without one the program stops with "CALLER: no WHAT installed".
    static Service* require(const char* caller, const char* what) {
        Service* service = slot().get();
        if (!service) engine::CCFatal("%s: no %s installed", caller, what);
        return service;
    }
    // Replaces the service (null empties the slot).
    static void install(std::unique_ptr<Service> service) {
        if (service) service_slots::noteInstalled(&empty);
        slot() = std::move(service);
    }

private:
    static void empty() { slot().reset(); }
    static std::unique_ptr<Service>& slot() {
        static std::unique_ptr<Service> service;
        return service;
    }
};

}  // namespace razorbill
