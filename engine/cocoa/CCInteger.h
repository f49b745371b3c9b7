#pragma once

#include "engine/cocoa/CCObject.h"

namespace engine {

// Boxed int value, immutable after construction.
class CCInteger : public CCObject {
public:
    explicit CCInteger(int value) : m_value(value) {}

    static CCInteger* create(int value) {
        auto* box = new CCInteger(value);
        box->autorelease();
        return box;
    }

    int getValue() const { return m_value; }

    // A new box with the same value; the caller holds its reference.
    CCObject* copyWithZone(CCZone* zone) override;
    void acceptVisitor(CCDataVisitor& visitor) override;

private:
    int m_value;
};

}  // namespace engine
