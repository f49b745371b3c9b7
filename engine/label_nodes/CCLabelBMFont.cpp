/*
 * Empties and releases the shared configuration dictionary and nulls its pointer, so a repeated
 * purge does nothing.
 */
#include "engine/label_nodes/CCLabelBMFont.h"

#include "engine/cocoa/CCDictionary.h"
#include "engine/platform/CCPlatformMacros.h"

namespace engine {

namespace {
CCDictionary* s_configurations = nullptr;
}

void CCLabelBMFont::purgeCachedData() {
    if (s_configurations) {
        s_configurations->removeAllObjects();
        CC_SAFE_RELEASE_NULL(s_configurations);
    }
}

}  // namespace engine
