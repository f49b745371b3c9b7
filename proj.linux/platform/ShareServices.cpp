/*
 * Keeps the one installed set of share screens in a service slot typed for it.
 */
#include "platform/ShareServices.h"

#include "platform/ServiceSlot.h"

namespace {

using Slot = razorbill::ServiceSlot<ShareServices>;

}  // namespace

ShareServices* ShareServices::shared() { return Slot::get(); }

void ShareServices::install(std::unique_ptr<ShareServices> services) { Slot::install(std::move(services)); }
