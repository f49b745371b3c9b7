#pragma once

#include "RZKit/RZCoder/RZCoding.h"
#include "engine/cocoa/CCString.h"

namespace razorbill {

// One promoted application with its names, icon address and point value: what an offer
// wall hands to the points handler, and the base of a featured-games list entry. Every
// text may be null.
class RZPointWallUnit : public RZCoding {
public:
    RZPointWallUnit() = default;
    ~RZPointWallUnit() override;

    static RZPointWallUnit* create();

    engine::CCString* getAppID() const { return m_appID; }
    engine::CCString* getAppBundleID() const { return m_appBundleID; }
    engine::CCString* getAppUrlScheme() const { return m_appUrlScheme; }
    engine::CCString* getAppNameEn() const { return m_appNameEn; }
    void setAppNameEn(engine::CCString* name);
    engine::CCString* getAppNameZh() const { return m_appNameZh; }
    void setAppNameZh(engine::CCString* name);
    engine::CCString* getAppDescriptionEn() const { return m_appDescriptionEn; }
    engine::CCString* getAppDescriptionZh() const { return m_appDescriptionZh; }
    engine::CCString* getIconUrl() const { return m_iconUrl; }
    float getPoints() const { return m_points; }
    void setPoints(float points) { m_points = points; }

    // Each text that is set, then "points" as a float.
    void encodeWithCoder(RZCoder* coder) override;
    // Every text is replaced by the coder's (null when missing); points default to 0.
    void initWithCoder(RZCoder* coder) override;

protected:
    // Releases the old text and keeps the new one.
    static void assign(engine::CCString*& field, engine::CCString* value);

    engine::CCString* m_appID = nullptr;
    engine::CCString* m_appBundleID = nullptr;
    engine::CCString* m_appUrlScheme = nullptr;
    engine::CCString* m_appNameEn = nullptr;
    engine::CCString* m_appNameZh = nullptr;
    engine::CCString* m_appDescriptionEn = nullptr;
    engine::CCString* m_appDescriptionZh = nullptr;
    engine::CCString* m_iconUrl = nullptr;
    float m_points = 0.0f;
};

}  // namespace razorbill
