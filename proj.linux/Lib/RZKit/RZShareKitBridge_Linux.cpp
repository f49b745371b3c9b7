// Bridge of the share facade: for now the share is only journaled.
#include <string>

#include "RZKit/RZShareKit/RZShareKitHelper.h"
#include "RZKit/RZSupport/RZBridge.h"
#include "platform/CCImage.h"

void RZShareKitSharePlatform(int platform, const char* title, const char* message, engine::CCImage* image,
                             const char* url) {
    RZJournal("share", "share",
              {{"platform", std::to_string(platform)},
               {"title", title ? title : ""},
               {"message", message ? message : ""},
               {"url", url ? url : ""},
               {"image",
                image ? std::to_string(image->getWidth()) + "x" + std::to_string(image->getHeight()) : ""}});
}
