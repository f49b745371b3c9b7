#include "platform/MessagingClient.h"

#include "platform/StandInMessagingClient.h"

namespace razorbill {

namespace {

std::unique_ptr<MessagingClient>& slot() {
    static std::unique_ptr<MessagingClient> client;
    return client;
}

}  // namespace

MessagingClient* MessagingClient::shared() {
    if (!slot()) slot() = std::make_unique<StandInMessagingClient>();
    return slot().get();
}

void MessagingClient::install(std::unique_ptr<MessagingClient> client) { slot() = std::move(client); }

}  // namespace razorbill
