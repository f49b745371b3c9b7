#pragma once

#include <cstddef>

#include "engine/cocoa/CCObject.h"

namespace engine {
class CCString;
}

namespace razorbill {

enum RZNumberValueType {
    kRZNumberTypeBool = 0,
    kRZNumberTypeInt = 1,
    kRZNumberTypeFloat = 2,
    kRZNumberTypeDouble = 3,
    kRZNumberTypeInt64 = 4,
};

// The one number of JSON texts, coder trees and per-resolution values: the same number
// held in five views at once; the value type says which view is the number's own.
// Conversions to integers saturate at the type's range and map NaN to 0.
class RZNumber : public engine::CCObject {
public:
    RZNumber();  // int 0

    static RZNumber* create();
    static RZNumber* create(bool value);
    static RZNumber* create(int value);
    static RZNumber* create(float value);
    static RZNumber* create(double value);
    // By the text's form: true/false, a decimal point, an exponent or a whole number.
    // A null text gives the same as create().
    static RZNumber* create(engine::CCString* text);

    bool initWithBool(bool value);
    bool initWithInt(int value);
    bool initWithFloat(float value);
    bool initWithDouble(double value);
    bool initWithString(engine::CCString* text);
    // The same rules over length bytes of text (need not be zero-terminated).
    bool initWithText(const char* text, size_t length);

    int valueType() const { return m_valueType; }
    bool boolValue() const { return m_bool; }
    int intValue() const { return m_int; }
    float floatValue() const { return m_float; }
    double doubleValue() const { return m_double; }
    long long int64Value() const { return m_int64; }

    void setValue(int value) { initWithInt(value); }
    void setValue(float value) { initWithFloat(value); }
    void setValue(double value) { initWithDouble(value); }

private:
    bool m_bool = false;
    int m_int = 0;
    float m_float = 0.0f;
    double m_double = 0.0;
    long long m_int64 = 0;
    int m_valueType = kRZNumberTypeInt;
};

// Saturating conversions (NaN gives 0).
int RZSaturatedInt(double value);
long long RZSaturatedInt64(double value);

}  // namespace razorbill
