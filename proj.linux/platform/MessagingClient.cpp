/*
 * Keeps the client in a ServiceSlot; shared() goes through require() with its own name and a
 * label, since callers get no null to test.
 */
#include "platform/MessagingClient.h"

#include "platform/ServiceSlot.h"

namespace razorbill {

namespace {

using Slot = ServiceSlot<MessagingClient>;

}  // namespace

MessagingClient* MessagingClient::shared() {
    return Slot::require("MessagingClient::shared()", "messaging client");
}

void MessagingClient::install(std::unique_ptr<MessagingClient> client) { Slot::install(std::move(client)); }

}  // namespace razorbill
