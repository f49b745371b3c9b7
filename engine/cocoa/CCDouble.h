#pragma once

#include "engine/cocoa/CCObject.h"

namespace engine {

// Boxed double value, immutable after construction.
class CCDouble : public CCObject {
public:
    explicit CCDouble(double value) : m_value(value) {}

    static CCDouble* create(double value) {
        auto* box = new CCDouble(value);
        box->autorelease();
        return box;
    }

    double getValue() const { return m_value; }

    // A new box with the same value; the caller holds its reference.
    CCObject* copyWithZone(CCZone* zone) override;
    void acceptVisitor(CCDataVisitor& visitor) override;

private:
    double m_value;
};

}  // namespace engine
