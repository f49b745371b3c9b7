/*
 * Pins down how RZKit's small value types behave: numbers built from text or native values and
 * read through every view, errors and nulls as objects, and dates passed through a coder. Number
 * tests compare the type code and the bool, int, 64-bit, float and double views, because one
 * stored value can give different answers in each. Objects come from autoreleasing create calls
 * and are released by the shared fixture after each test.
 */
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "RZKit/RZCoder/RZCoder.h"
#include "RZKit/RZDateKit/RZDate.h"
#include "rzkit_test_support.h"

using namespace engine;
using namespace razorbill;

namespace {

class ValuesTest : public rzkit_test::PoolTest {};

// One input text with the type code and views expected of it; the float view has no field, as it
// is derived from d.
struct TextCase {
    const char* text;
    int type;
    bool b;
    int i;
    double d;
    long long i64;
};

TEST_F(ValuesTest, NumberFromTextTable) {
    // The integer views need not agree with the double: "1e3" is 1000 as int and double but 1 as a
    // 64-bit value, and "1.5e3" is 1500 as double but 1 in both integer views. Whole numbers
    // beyond int get type 4 and a clamped int view, so "3000000000" reads as INT_MAX there and in
    // full through int64Value.
    const std::vector<TextCase> cases = {
        {"42", 1, true, 42, 42.0, 42},
        {"-7", 1, true, -7, -7.0, -7},
        {"0", 1, false, 0, 0.0, 0},
        {"-0", 1, true, 0, -0.0, 0},  // only "0" itself is false
        {"3000000000", 4, true, INT_MAX, 3e9, 3000000000LL},
        {"2147483648", 4, true, INT_MAX, 2147483648.0, 2147483648LL},
        {"-2147483648", 1, true, INT_MIN, -2147483648.0, INT_MIN},
        {"-2147483649", 4, true, INT_MIN, -2147483649.0, -2147483649LL},
        {"4294967296", 4, true, INT_MAX, 4294967296.0, 4294967296LL},  // once wrapped to 0
        {"99999999999999999999", 4, true, INT_MAX, 1e20, LLONG_MAX},
        {"-99999999999999999999", 4, true, INT_MIN, -1e20, LLONG_MIN},
        {"1e3", 3, true, 1000, 1000.0, 1},
        {"1e400", 3, true, INT_MAX, std::numeric_limits<double>::infinity(), 1},
        {"0.7", 3, true, 0, 0.7, 0},
        {"0.5", 2, true, 0, 0.5, 0},
        {"0.1", 2, true, 0, 0.1, 0},
        {"1.5e3", 2, true, 1, 1500.0, 1},
        {"-12.75", 2, true, -12, -12.75, -12},
        {"true", 0, true, 0, 0.0, 0},
        {"false", 0, false, 0, 0.0, 0},
        {"", 1, false, 0, 0.0, 0},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        RZNumber* n = RZNumber::create(CCString::create(c.text));
        EXPECT_EQ(n->valueType(), c.type);
        EXPECT_EQ(n->boolValue(), c.b);
        EXPECT_EQ(n->intValue(), c.i);
        // Exact equality also holds for the infinity row, but -0.0 equals 0.0, so the sign of "-0"
        // isn't checked here.
        EXPECT_EQ(n->doubleValue(), c.d);
        EXPECT_EQ(n->floatValue(), static_cast<float>(c.d));
        EXPECT_EQ(n->int64Value(), c.i64);
    }
    // The typed null selects the text overload; a missing string must give the same int zero as
    // the empty text above.
    RZNumber* none = RZNumber::create(static_cast<CCString*>(nullptr));
    EXPECT_EQ(none->valueType(), kRZNumberTypeInt);
    EXPECT_EQ(none->intValue(), 0);
}

// The texts straddle the limits of int and the step from 15 to 16 digits, where a short reading
// could start to differ from the general one.
TEST_F(ValuesTest, ShortWholeNumbersReadLikeAnyOtherText) {
    // A leading blank takes the general reading; the views must not differ.
    for (const char* text : {"1", "-1", "7", "2147483647", "2147483648", "-2147483649", "999999999999999",
                             "-999999999999999", "1000000000000000", "123456789012345678"}) {
        SCOPED_TRACE(text);
        RZNumber* fast = RZNumber::create(CCString::create(text));
        RZNumber* general = RZNumber::create(CCString::create(std::string(" ") + text));
        EXPECT_EQ(fast->valueType(), general->valueType());
        EXPECT_EQ(fast->intValue(), general->intValue());
        EXPECT_EQ(fast->int64Value(), general->int64Value());
        EXPECT_EQ(fast->doubleValue(), general->doubleValue());
        EXPECT_EQ(fast->floatValue(), general->floatValue());
        EXPECT_EQ(fast->boolValue(), general->boolValue());
    }
}

TEST_F(ValuesTest, NumberFromValues) {
    RZNumber* b = RZNumber::create(true);
    EXPECT_EQ(b->valueType(), 0);
    EXPECT_EQ(b->intValue(), 1);
    EXPECT_EQ(b->doubleValue(), 1.0);
    EXPECT_EQ(RZNumber::create()->valueType(), 1);

    RZNumber* f = RZNumber::create(2.9f);
    EXPECT_EQ(f->valueType(), 2);
    // Conversion cuts toward zero: 2.9 gives 2 and -2.9 gives -2, where rounding down would give
    // -3.
    EXPECT_EQ(f->intValue(), 2);
    EXPECT_EQ(RZNumber::create(-2.9f)->intValue(), -2);
    EXPECT_EQ(RZNumber::create(-2.9)->int64Value(), -2);

    RZNumber* d = RZNumber::create(0.25);
    // Setting a value replaces the type as well as the number, so no view may still answer from
    // the earlier 0.25.
    d->setValue(5);
    EXPECT_EQ(d->valueType(), 1);
    EXPECT_EQ(d->intValue(), 5);
    EXPECT_EQ(d->int64Value(), 5);
    EXPECT_EQ(d->floatValue(), 5.0f);
    EXPECT_EQ(d->doubleValue(), 5.0);
    EXPECT_TRUE(d->boolValue());
    d->setValue(0.0f);
    EXPECT_EQ(d->valueType(), 2);
    EXPECT_FALSE(d->boolValue());
}

// A plain C++ cast of an out-of-range or NaN double to an integer is undefined, so the conversion
// has to clamp by itself, with NaN becoming 0. The value 9223372036854775808.0 is 2^63, one more
// than LLONG_MAX, and so the smallest positive double that must clamp in the 64-bit view.
TEST_F(ValuesTest, FloatToIntegerConversionsSaturate) {
    struct Case {
        double value;
        int i;
        long long i64;
    };
    const std::vector<Case> cases = {
        {1e20, INT_MAX, LLONG_MAX},
        {-1e20, INT_MIN, LLONG_MIN},
        {3e9, INT_MAX, 3000000000LL},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0},
        {std::numeric_limits<double>::infinity(), INT_MAX, LLONG_MAX},
        {-std::numeric_limits<double>::infinity(), INT_MIN, LLONG_MIN},
        {9223372036854775808.0, INT_MAX, LLONG_MAX},
        {-9223372036854775808.0, INT_MIN, LLONG_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        RZNumber* d = RZNumber::create(c.value);
        EXPECT_EQ(d->intValue(), c.i);
        EXPECT_EQ(d->int64Value(), c.i64);
        RZNumber* f = RZNumber::create(static_cast<float>(c.value));
        EXPECT_EQ(f->intValue(), c.i);
    }
}

TEST_F(ValuesTest, ErrorAndNull) {
    CCDictionary* info = CCDictionary::create();
    info->setObject(CCString::create("message"), RZLocalizedDescriptionKey);
    RZError* error = RZError::create("Domain", 7, info);
    EXPECT_EQ(error->getCode(), 7);
    EXPECT_EQ(error->getDomain(), "Domain");
    // This compares pointers: the error hands back the very dictionary it was given, not a copy.
    EXPECT_EQ(error->getUserInfo(), info);
    EXPECT_EQ(error->getLocalizedDescription(), "message");
    // One reference belongs to the autorelease pool from create, the other to the error.
    EXPECT_EQ(info->retainCount(), 2u);
    // Each call makes a new object, so nulls must be recognised by type, not by comparing
    // pointers.
    EXPECT_NE(RZNull::create(), RZNull::create());
}

TEST_F(ValuesTest, DateIsNowWith64BitSecondsAndKeepsItsValueWithoutEntry) {
    RZDate* date = RZDate::create();
    // The bound lies in late 2023, so this also fails on a machine whose clock is set earlier.
    EXPECT_GT(date->getSeconds(), 1.7e9);
    EXPECT_NEAR(date->getSeconds(), RZDate::now(), 5.0);

    // Past 2038: seconds beyond the 32-bit range survive the coder.
    date->setSeconds(4102444800.25);
    RZCoder* coder = RZCoder::create(nullptr);
    date->encodeWithCoder(coder);
    RZDate* copy = RZDate::create();
    copy->initWithCoder(coder);
    // Exact equality is fair because a double holds this value, quarter second included; floats of
    // this size are 256 apart and would lose the fraction.
    EXPECT_EQ(copy->getSeconds(), 4102444800.25);

    const double before = copy->getSeconds();
    // A fresh coder holds no entry for the date, so decoding must leave the seconds alone instead
    // of resetting them.
    copy->initWithCoder(RZCoder::create(nullptr));
    EXPECT_EQ(copy->getSeconds(), before);
    // A null coder must be ignored in both directions, again without touching the value.
    copy->initWithCoder(nullptr);
    copy->encodeWithCoder(nullptr);
    EXPECT_EQ(copy->getSeconds(), before);
}

}  // namespace
