/*
 * Keeps the texts and points of a promoted application and moves them to and from a coder. All
 * text changes go through assign, which keeps one reference per field, and the destructor gives
 * those references back. Encoding and decoding must use the same key names, or a saved text comes
 * back as null.
 */
#include "RZKit/RZPointWall/RZPointWallUnit.h"

#include <cmath>

#include "RZKit/RZCoder/RZCoder.h"
#include "engine/platform/CCPlatformMacros.h"

using engine::CCString;

namespace razorbill {

// Releases the one reference that assign took for each text; a new text field needs its line here
// too.
RZPointWallUnit::~RZPointWallUnit() {
    CC_SAFE_RELEASE(m_appID);
    CC_SAFE_RELEASE(m_appBundleID);
    CC_SAFE_RELEASE(m_appUrlScheme);
    CC_SAFE_RELEASE(m_appNameEn);
    CC_SAFE_RELEASE(m_appNameZh);
    CC_SAFE_RELEASE(m_appDescriptionEn);
    CC_SAFE_RELEASE(m_appDescriptionZh);
    CC_SAFE_RELEASE(m_iconUrl);
}

RZPointWallUnit* RZPointWallUnit::create() {
    auto* unit = new RZPointWallUnit();
    unit->autorelease();
    return unit;
}

void RZPointWallUnit::assign(CCString*& field, CCString* value) {
    // The same pointer again changes no reference count. Otherwise the new text is retained before
    // the old one is released, and a null value simply clears the field.
    if (field == value) return;
    CC_SAFE_RETAIN(value);
    CC_SAFE_RELEASE(field);
    field = value;
}

void RZPointWallUnit::setAppNameEn(CCString* name) { assign(m_appNameEn, name); }

void RZPointWallUnit::setAppNameZh(CCString* name) { assign(m_appNameZh, name); }

void RZPointWallUnit::encodeWithCoder(RZCoder* coder) {
    if (!coder) return;
    coder->encodeStringForKey(m_appID, "appID");
    coder->encodeStringForKey(m_appBundleID, "appBundleID");
    coder->encodeStringForKey(m_appUrlScheme, "appUrlScheme");
    coder->encodeStringForKey(m_appNameEn, "appNameEn");
    coder->encodeStringForKey(m_appNameZh, "appNameZh");
    coder->encodeStringForKey(m_appDescriptionEn, "appDescriptionEn");
    coder->encodeStringForKey(m_appDescriptionZh, "appDescriptionZh");
    coder->encodeStringForKey(m_iconUrl, "iconUrl");
    // JSON has no form for NaN or infinities: such points would spoil the whole file.
    coder->encodeFloatForKey(std::isfinite(m_points) ? m_points : 0.0f, "points");
}

void RZPointWallUnit::initWithCoder(RZCoder* coder) {
    // Without a coder the unit keeps its present contents; with one, no old text survives, so a
    // unit can be filled again.
    if (!coder) return;
    assign(m_appID, coder->decodeStringForKey("appID"));
    assign(m_appBundleID, coder->decodeStringForKey("appBundleID"));
    assign(m_appUrlScheme, coder->decodeStringForKey("appUrlScheme"));
    assign(m_appNameEn, coder->decodeStringForKey("appNameEn"));
    assign(m_appNameZh, coder->decodeStringForKey("appNameZh"));
    assign(m_appDescriptionEn, coder->decodeStringForKey("appDescriptionEn"));
    assign(m_appDescriptionZh, coder->decodeStringForKey("appDescriptionZh"));
    assign(m_iconUrl, coder->decodeStringForKey("iconUrl"));
    m_points = coder->decodeFloatForKey("points", 0.0f);
}

}  // namespace razorbill
