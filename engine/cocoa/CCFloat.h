#pragma once

#include "engine/cocoa/CCObject.h"

namespace engine {

// Boxed float value, immutable after construction.
class CCFloat : public CCObject {
public:
    explicit CCFloat(float value) : m_value(value) {}

    static CCFloat* create(float value) {
        auto* box = new CCFloat(value);
        box->autorelease();
        return box;
    }

    float getValue() const { return m_value; }

    // A new box with the same value; the caller holds its reference.
    CCObject* copyWithZone(CCZone* zone) override;
    void acceptVisitor(CCDataVisitor& visitor) override;

private:
    float m_value;
};

}  // namespace engine
