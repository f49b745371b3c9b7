#pragma once

#include <cstddef>

#include "RZKit/RZPointWall/RZPointWallUnit.h"

namespace engine {
class CCDictionary;
}

namespace razorbill {

// Origin of a unit: its analytics events go under "RZAdKitFeatured" or "RZAdKitPointWall".
enum RZAdType : int {
    kAdTypeFeatured = 0,
    kAdTypePointWall = 1,
};

// Points per unit of price.
extern float kPointWallRate;

// Highest price a unit keeps.
constexpr float kAdUnitMaxPrice = 10.0f;

// Longest texts a unit keeps, in bytes: the list and the state file come from outside, and a
// name is laid out on the main thread and written to the journal. A longer name is cut at a
// character's start; any other longer text (an id, scheme or address cut short would be
// another one) is dropped as if missing.
constexpr size_t kAdUnitMaxNameBytes = 128;
constexpr size_t kAdUnitMaxTextBytes = 2048;

// One entry of the featured-games list: a promoted game with its icon version, install
// link and price.
class RZAdUnit : public RZPointWallUnit {
public:
    RZAdUnit() = default;
    ~RZAdUnit() override;

    // An empty unit (the defaults), to be filled by initWithCoder.
    static RZAdUnit* create();
    // A unit from one record of the downloaded list; never null.
    static RZAdUnit* create(engine::CCDictionary* record);

    int getIconVersion() const { return m_iconVersion; }
    engine::CCString* getAppUrl() const { return m_appUrl; }
    float getPrice() const { return m_price; }
    RZAdType getAdType() const { return m_adType; }
    void setAdType(RZAdType type) { m_adType = type; }

    // Whether the game's "<scheme>://app" address can be opened. A missing scheme, or one
    // that is not a URL scheme, counts as not installed without asking the system.
    bool isInstalled() const;

    // Path of the game's cached icon, "<caches>/RZAdKit/<appID>_<iconVersion>.png"
    // (autoreleased); the folder is made when missing. Null when the store id is not
    // 1 to 20 decimal digits: such a unit's icon is never cached.
    engine::CCString* getIconFile() const;

    void encodeWithCoder(RZCoder* coder) override;
    void initWithCoder(RZCoder* coder) override;

    // Store ids that may name a file: 1 to 20 decimal digits.
    static bool isValidAppID(const char* appID);
    // Texts that are a URL scheme: a letter, then letters, digits, "+", "-" or ".".
    static bool isValidUrlScheme(const char* scheme);

private:
    // Holds every text to the limits above.
    void limitTexts();

    int m_iconVersion = 1;
    engine::CCString* m_appUrl = nullptr;
    float m_price = 0.0f;
    RZAdType m_adType = kAdTypeFeatured;
};

}  // namespace razorbill
