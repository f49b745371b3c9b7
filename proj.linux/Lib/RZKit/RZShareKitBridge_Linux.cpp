// Bridge of the share facade: the engine image is copied into a platform picture here, on
// the main thread, so nothing later touches the engine object.
#include <optional>
#include <string>

#include "Lib/RZKit/CCImage_Linux.h"
#include "Lib/RZKit/RZShareKitHelper_Linux.h"
#include "RZKit/RZShareKit/RZShareKitHelper.h"

namespace {

std::optional<std::string> text(const char* value) {
    return value ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace

void RZShareKitSharePlatform(int platform, const char* title, const char* message, engine::CCImage* image,
                             const char* url) {
    RZShareKitHelper_Linux* helper = RZShareKitHelper_Linux::sharedShareKit();
    if (!helper) return;
    helper->shareContent(platform, text(title), text(message), CCImage_Linux(image), text(url));
}
