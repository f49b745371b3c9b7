#include "platform/MessagingClient.h"

#include "platform/ServiceSlot.h"
#include "platform/StandInMessagingClient.h"

namespace razorbill {

namespace {

using Slot = ServiceSlot<MessagingClient, StandInMessagingClient>;

}  // namespace

MessagingClient* MessagingClient::shared() { return Slot::get(); }

void MessagingClient::install(std::unique_ptr<MessagingClient> client) { Slot::install(std::move(client)); }

}  // namespace razorbill
