/*
 * Checks the text and the error trace that the JSON writer gives for trees of engine objects. Most
 * tests build a tree, pass it to the fixture's write(), which makes a new writer for that call,
 * and compare the returned text. Failure tests then read lastTrace, which the next write()
 * replaces, so a trace must be checked before writing again. The last two tests go through the
 * RZJSON facade instead, for its error out-parameter and for reading text and writing it back.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "RZKit/RZJson/RZJSON.h"
#include "rzkit_test_support.h"

using namespace engine;
using namespace razorbill;
using rzkit_test::traceOf;

namespace {

class JsonWriterTest : public rzkit_test::PoolTest {
protected:
    // A null result becomes "<null>", which no JSON text can equal, so callers compare strings
    // without testing a pointer. The trace is taken here because the writer is local and callers
    // cannot reach it afterwards.
    std::string write(CCObject* object, bool humanReadable = false) {
        RZJsonWriter* writer = RZJsonWriter::create();
        writer->setHumanReadable(humanReadable);
        CCString* text = writer->stringWithObject(object);
        lastTrace = traceOf(writer->errorTrace());
        return text ? text->getString() : "<null>";
    }
    // The writer refuses a bare value at the top level, so single values are tested inside an
    // array and the expected text carries its brackets.
    static CCArray* arrayOf(CCObject* value) { return CCArray::createWithObject(value); }
    // Entries read "code:message", with the innermost cause first and the top-level error last.
    std::vector<std::string> lastTrace;
};

TEST_F(JsonWriterTest, EmptyContainersAndHumanReadableLayout) {
    EXPECT_EQ(write(CCDictionary::create()), "{}");
    EXPECT_EQ(write(CCArray::create()), "[]");
    EXPECT_EQ(write(CCDictionary::create(), true), "{}");
    EXPECT_EQ(write(CCArray::create(), true), "[]");

    CCDictionary* root = CCDictionary::create();
    root->setObject(CCArray::create(RZNumber::create(1), RZNumber::create(2), nullptr), "a");
    EXPECT_EQ(write(root), "{\"a\":[1,2]}");
    // Each level indents by two spaces, so the key sits at 2 and the numbers at 4. Empty
    // containers stay on one line even in this mode.
    EXPECT_EQ(write(root, true), "{\n  \"a\" : [\n    1,\n    2\n  ]\n}");
}

TEST_F(JsonWriterTest, StringEscapes) {
    struct Case {
        std::string in;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"\"", "[\"\\\"\"]"},
        {"\\", "[\"\\\\\"]"},
        {"\n", "[\"\\n\"]"},
        {std::string(1, '\x0b'), "[\"\\u000b\"]"},
        {"\b\t\f\r", "[\"\\b\\t\\f\\r\"]"},
        {std::string("\x01\x1f", 2), "[\"\\u0001\\u001f\"]"},
        {"a/b", "[\"a/b\"]"},
        {"\xe4\xb8\xad\x7f", "[\"\xe4\xb8\xad\x7f\"]"},
        {"plain text", "[\"plain text\"]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(write(arrayOf(CCString::create(c.in))), c.out) << c.in;
    }
}

TEST_F(JsonWriterTest, NumbersByValueType) {
    // The type says float, but a 32-bit float near this value moves in steps of 8 and would print
    // 123456792.000000. The expected 123456789.500000 shows that more precision is kept.
    RZNumber* fromText = RZNumber::create(CCString::create("123456789.5"));
    ASSERT_EQ(fromText->valueType(), kRZNumberTypeFloat);
    CCArray* array = CCArray::create(RZNumber::create(true), RZNumber::create(false), RZNumber::create(-5),
                                     RZNumber::create(0.1), RZNumber::create(1.5f),
                                     RZNumber::create(CCString::create("3000000000")), fromText,
                                     RZNumber::create(0.1f), RZNull::create(), nullptr);
    // A float read from text keeps its digits; a float made from a float writes as before.
    EXPECT_EQ(write(array), "[true,false,-5,0.100000,1.500000,3000000000,123456789.500000,0.100000,null]");
    // Fractional types print in fixed notation with six decimals, never with an exponent, even at
    // this size.
    EXPECT_EQ(write(arrayOf(RZNumber::create(1e20))), "[100000000000000000000.000000]");
    EXPECT_EQ(write(arrayOf(RZNumber::create(-0.0))), "[-0.000000]");
    // The lowest signed 64-bit value: negating it to print the digits would overflow.
    EXPECT_EQ(write(arrayOf(RZNumber::create(CCString::create("-9223372036854775808")))),
              "[-9223372036854775808]");
}

TEST_F(JsonWriterTest, NonFiniteNumbersAreRefused) {
    // JSON has no notation for NaN or infinity, so one such element makes the whole write fail.
    const double values[] = {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (double value : values) {
        EXPECT_EQ(write(arrayOf(RZNumber::create(value))), "<null>");
        EXPECT_EQ(lastTrace, (std::vector<std::string>{"1:JSON serialisation not supported",
                                                       "4:Not valid type for JSON"}));
        // The cast keeps NaN and infinity as they are, so this repeats the check for the float
        // type.
        EXPECT_EQ(write(arrayOf(RZNumber::create(static_cast<float>(value)))), "<null>");
    }
}

TEST_F(JsonWriterTest, FailureTraces) {
    EXPECT_EQ(write(CCString::create("x")), "<null>");
    EXPECT_EQ(lastTrace, std::vector<std::string>{"4:Not valid type for JSON"});
    EXPECT_EQ(write(nullptr), "<null>");
    EXPECT_EQ(lastTrace, std::vector<std::string>{"4:Not valid type for JSON"});

    // CCInteger holds an int but is not an RZNumber, and only the latter is written as a number.
    EXPECT_EQ(write(arrayOf(CCInteger::create(3))), "<null>");
    EXPECT_EQ(lastTrace,
              (std::vector<std::string>{"1:JSON serialisation not supported", "4:Not valid type for JSON"}));

    CCDictionary* withBox = CCDictionary::create();
    // The key looks like printf conversions. It must show up literally in the trace, so it may be
    // passed to formatting only as an argument, not as part of the format.
    withBox->setObject(CCInteger::create(3), "%s%n");
    EXPECT_EQ(write(withBox), "<null>");
    EXPECT_EQ(lastTrace, (std::vector<std::string>{"1:JSON serialisation not supported",
                                                   "1:Unsupported value for key %s%n in object",
                                                   "4:Not valid type for JSON"}));

    CCDictionary* integerKeys = CCDictionary::create();
    // The key is refused before the value matters: the string "v" is valid, and no "Unsupported
    // value" entry appears.
    integerKeys->setObject(CCString::create("v"), 7);
    EXPECT_EQ(write(integerKeys), "<null>");
    EXPECT_EQ(lastTrace,
              (std::vector<std::string>{"1:JSON object key must be string", "4:Not valid type for JSON"}));
}

TEST_F(JsonWriterTest, DepthLimitAndCycles) {
    CCDictionary* inner = CCDictionary::create();
    CCDictionary* root = inner;
    // The loop wraps the inner dictionary 512 times, giving 513 levels, one more than the limit.
    for (int i = 1; i < 513; ++i) {
        CCDictionary* outer = CCDictionary::create();
        outer->setObject(root, "a");
        root = outer;
    }
    EXPECT_EQ(write(root), "<null>");
    std::vector<std::string> expected{"7:Nested too deep"};
    // Each of the 512 enclosing dictionaries adds its own line as the failure travels outwards,
    // between the cause and the top-level error.
    expected.insert(expected.end(), 512, "1:Unsupported value for key a in object");
    expected.push_back("4:Not valid type for JSON");
    EXPECT_EQ(lastTrace, expected);

    // 512 levels write.
    EXPECT_NE(write(static_cast<CCDictionary*>(root->objectForKey("a"))), "<null>");

    // A container holding itself stops at the limit instead of recursing forever.
    CCArray* cycle = CCArray::create();
    cycle->addObject(cycle);
    EXPECT_EQ(write(cycle), "<null>");
    EXPECT_EQ(lastTrace.front(), "7:Nested too deep");
    // Also without a limit.
    RZJsonWriter* unlimited = RZJsonWriter::create();
    // Zero lifts the 512 limit, so the self-containing array has to be stopped by something else,
    // with the same message.
    unlimited->setMaxDepth(0);
    EXPECT_EQ(unlimited->stringWithObject(cycle), nullptr);
    EXPECT_EQ(rzkit_test::traceOf(unlimited->errorTrace()).front(), "7:Nested too deep");
    // The array retains itself as its own element. Emptying it breaks that reference cycle;
    // otherwise it would never be freed.
    cycle->removeAllObjects();
}

// Adds nothing but a new dynamic type, so a writer that compared exact types would refuse it.
class TaggedString : public CCString {
public:
    explicit TaggedString(const char* text) : CCString(text) {}
};

TEST_F(JsonWriterTest, SubclassesWriteAsTheirBaseKind) {
    auto* text = new TaggedString("sub");
    CCArray* array = CCArray::createWithObject(text);
    // The array has retained the string, so giving up the reference from new leaves the array as
    // its owner.
    text->release();
    EXPECT_EQ(write(array), "[\"sub\"]");
}

TEST_F(JsonWriterTest, KeyOrderFollowsTheDictionary) {
    CCDictionary* root = CCDictionary::create();
    root->setObject(RZNumber::create(1), "beta");
    root->setObject(RZNumber::create(2), "alpha");
    root->setObject(RZNumber::create(3), "gamma");
    // Setting an existing key replaces its value and moves it to the end, so "beta" is written
    // last, with 4.
    root->setObject(RZNumber::create(4), "beta");
    EXPECT_EQ(write(root), "{\"alpha\":2,\"gamma\":3,\"beta\":4}");
}

TEST_F(JsonWriterTest, FacadeErrorOutParameter) {
    RZJSON* json = RZJSON::create();
    // A marker that is only compared, never dereferenced. Starting from null could not tell "left
    // alone" from "set to null".
    RZError* error = reinterpret_cast<RZError*>(0x1);
    ASSERT_NE(json->stringWithObject(CCArray::create(), &error), nullptr);
    EXPECT_EQ(error, reinterpret_cast<RZError*>(0x1));  // untouched on success
    error = nullptr;
    EXPECT_EQ(json->stringWithObject(arrayOf(CCInteger::create(1)), &error), nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getCode(), 4);
    EXPECT_EQ(traceOf(json->errorTrace()).size(), 2u);
    EXPECT_FALSE(json->humanReadable());
    // The facade keeps no separate flag: the setting must reach the writer it hands out.
    json->setHumanReadable(true);
    EXPECT_TRUE(json->getWriter()->humanReadable());
}

TEST_F(JsonWriterTest, ReadWriteRoundTrip) {
    // The texts are already in the writer's own compact form, so they can be compared byte for
    // byte. A plain 0.5 would come back as 0.500000 and fail.
    const char* texts[] = {
        "{\"name\":\"\xc3\xa9\\\"\\\\\\n\",\"list\":[1,-2,3000000000,true,false,null,[],{}],\"f\":0.500000}",
        "[[[[\"deep\"]]],{\"a\":{\"b\":{\"c\":-0.250000}}}]",
    };
    RZJSON* json = RZJSON::create();
    for (const char* text : texts) {
        CCObject* tree = json->objectWithString(text);
        ASSERT_NE(tree, nullptr) << text;
        CCString* written = json->stringWithObject(tree);
        ASSERT_NE(written, nullptr);
        EXPECT_EQ(written->getString(), std::string(text));
    }
    // Whatever the reader accepts from outside, the writer can write back: numbers past the
    // float range stay finite doubles, and one past the double range is refused when read.
    CCObject* huge = json->objectWithString("[1.5e300,-1.7976931348623157e308,1.0e39]");
    ASSERT_NE(huge, nullptr);
    CCString* written = json->stringWithObject(huge);
    ASSERT_NE(written, nullptr);
    // Fixed notation turns these exponents into hundreds of digits, so the text differs from the
    // input and only its being readable again is checked.
    EXPECT_NE(json->objectWithString(written->getCString()), nullptr) << written->getString();
    EXPECT_EQ(json->objectWithString("[1e999]"), nullptr);
}

}  // namespace
