#pragma once
// Where a service interface's one instance lives: what the program or a test installs, else,
// for a service with a stand-in, the stand-in made on first use. Main thread.

#include <memory>
#include <type_traits>

namespace razorbill {

template <class Service, class StandIn = void>
class ServiceSlot {
public:
    // The installed service; the stand-in (when there is one) when none is; else null.
    static Service* get() {
        if constexpr (!std::is_void_v<StandIn>) {
            if (!slot()) slot() = std::make_unique<StandIn>();
        }
        return slot().get();
    }
    // Replaces the service (null empties the slot).
    static void install(std::unique_ptr<Service> service) { slot() = std::move(service); }

private:
    static std::unique_ptr<Service>& slot() {
        static std::unique_ptr<Service> service;
        return service;
    }
};

}  // namespace razorbill
