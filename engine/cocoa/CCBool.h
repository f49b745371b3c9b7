#pragma once

#include "engine/cocoa/CCObject.h"

namespace engine {

// Boxed bool value, immutable after construction.
class CCBool : public CCObject {
public:
    explicit CCBool(bool value) : m_value(value) {}

    static CCBool* create(bool value) {
        auto* box = new CCBool(value);
        box->autorelease();
        return box;
    }

    bool getValue() const { return m_value; }

    // A new box with the same value; the caller holds its reference.
    CCObject* copyWithZone(CCZone* zone) override;
    void acceptVisitor(CCDataVisitor& visitor) override;

private:
    bool m_value;
};

}  // namespace engine
