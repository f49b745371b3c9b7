/*
 * Checks the JSON reader: which texts it accepts, what tree it builds and which errors it leaves
 * behind. A table of short texts runs through one parser, comparing the dump of the result and the
 * error trace, innermost error first; the tests after it cover zero bytes, cut-off texts, depth
 * and ownership. Trees live in the autorelease pool, and a parser's trace describes its latest
 * call only, so it must be read before the next one. The last tests go through RZJSON, whose trace
 * outlasts a later success, and write damaged but readable texts out and back.
 */
#include <string>
#include <vector>

#include "RZKit/RZJson/RZJSON.h"
#include "rzkit_test_support.h"

using namespace engine;
using namespace razorbill;
using rzkit_test::dump;
using rzkit_test::traceOf;

namespace {

// One row of the table: a text and what reading it must leave behind. An empty result can stand
// for failure because a successful read dumps to some text, even an empty array giving "[]".
struct ReaderCase {
    std::string text;
    std::string result;              // dump of the result; empty when the read fails
    // Stays empty for a text that reads well. For a failure, the first entry is the place where
    // reading broke, and the containers around it follow outwards.
    std::vector<std::string> trace;  // "code:message", innermost first
    // Shown with the text when a check fails, since the rows have no other name.
    const char* why;
};

// Added by an array when one of its elements fails to read, once for each array around the fault.
// An array that is itself at fault reports its own error instead: "[x]" ends with this entry, but
// "[1,]" has just the trailing comma error.
const char* const kExpectArray = "3:Expected value while parsing array";

// Holds the accepted dialect as data. It is looser than standard JSON in that commas between
// elements or members may be left out, yet a trailing comma, a second comma and a leading zero are
// refused. A new rule in the reader usually means a new row here, with its trace written out in
// full, because the whole trace is compared.
const std::vector<ReaderCase>& readerCases() {
    // The letter before a number in a dump shows its kind. Whole numbers are i inside the 32-bit
    // range and L beyond it: 2147483647 is i, 2147483648 is L. An exponent without a point gives
    // d, as in 1E2, while 1.5e3 has a point and gives f. A float may round: 123456789.5 comes back
    // as 123456792. A point alone does not settle it, as 0.7 gives d, and so does 1.5e300, which
    // no float can hold.
    static const std::vector<ReaderCase> cases = {
        // Well-formed texts.
        {"{}", "{}", {}, "empty object"},
        {"[]", "[]", {}, "empty array"},
        {" \t\n\v\f\r[]\r\n ", "[]", {}, "all six white-space bytes around the top level"},
        {"[1 2]", "[i:1,i:2]", {}, "the comma between elements is optional"},
        {"{\"a\":1 \"b\":2}", "{\"a\":i:1,\"b\":i:2}", {}, "the comma between members is optional"},
        {"[\"a\"\"b\"]", "[s\"a\",s\"b\"]", {}, "two strings without a comma"},
        {"[true,false,null]", "[b:true,b:false,null]", {}, "the three words"},
        {"[0.5,0.7,1e3,3000000000,-7,42,-0]",
         "[f:0.5,d:0.69999999999999996,d:1000,L:3000000000,i:-7,i:42,i:0]",
         {},
         "number kinds by the text's form and magnitude"},
        {"[2147483647,2147483648,-2147483648,-2147483649]",
         "[i:2147483647,L:2147483648,i:-2147483648,L:-2147483649]",
         {},
         "int only inside the 32-bit range"},
        {"[1.5e3,1E2,2e-1,123456789.5]",
         "[f:1500,d:100,d:0.20000000000000001,f:123456792]",
         {},
         "point rule before exponent rule"},
        {"[\"\\t\",\"\\u00e9\",\"\\ud83d\\ude00\",\"\\/\\\\\\\"\",\"\\b\\f\\n\\r\"]",
         "[s\"\\x09\",s\"\\xC3\\xA9\",s\"\\xF0\\x9F\\x98\\x80\",s\"/\\\"\",s\"\\x08\\x0C\\x0A\\x0D\"]",
         {},
         "escapes and their UTF-8"},
        {"[\"\\u0041\\u07FF\\uFFFF\"]",
         "[s\"A\\xDF\\xBF\\xEF\\xBF\\xBF\"]",
         {},
         "one-, two- and three-byte forms"},
        {"[\"\x7f\x80\xff\xe4\xb8\xad\"]",
         "[s\"\\x7F\\x80\\xFF\\xE4\\xB8\\xAD\"]",
         {},
         "high bytes pass unchanged"},
        {"{\"b\":1,\"a\":2,\"b\":3}",
         "{\"a\":i:2,\"b\":i:3}",
         {},
         "a repeated key replaces and moves to the end"},
        {"{\"\":1}", "{\"\":i:1}", {}, "the empty key"},
        {"[truex]",
         "",
         {"3:Unrecognised leading character", kExpectArray},
         "true is read, the x is left over"},
        {"[nullnull]", "[null,null]", {}, "nothing after a word is examined"},
        // Top level.
        {"", "", {"11:Unexpected end of string"}, "no value at all"},
        {"   ", "", {"11:Unexpected end of string"}, "only white space"},
        {"1", "", {"4:Valid fragment, but not JSON"}, "a bare number"},
        {"\"a\"", "", {"4:Valid fragment, but not JSON"}, "a bare string"},
        {"true", "", {"4:Valid fragment, but not JSON"}, "a bare word"},
        {"null", "", {"4:Valid fragment, but not JSON"}, "a bare null"},
        {"[] x", "", {"10:Garbage after JSON"}, "text after the value"},
        {"[]]", "", {"10:Garbage after JSON"}, "a second bracket"},
        {"{} {}", "", {"10:Garbage after JSON"}, "two objects"},
        {"1 2", "", {"10:Garbage after JSON"}, "garbage is checked before the fragment rule"},
        {"nul", "", {"3:Expected 'null'"}, "a broken word"},
        {"-", "", {"2:No digits after initial minus"}, "a lone minus"},
        {"+1", "", {"2:Leading + disallowed in number"}, "a leading plus"},
        {"x", "", {"3:Unrecognised leading character"}, "an unknown first character"},
        // Arrays.
        {"[1,]", "", {"9:Trailing comma disallowed in array"}, "trailing comma"},
        {"[1, ]", "", {"9:Trailing comma disallowed in array"}, "trailing comma before white space"},
        {"[1,,2]", "", {"3:Unrecognised leading character", kExpectArray}, "a second comma is no value"},
        {"[", "", {"11:End of input while parsing array"}, "end right after the bracket"},
        {"[ ", "", {"11:Unexpected end of string", kExpectArray}, "end after white space inside"},
        {"[1", "", {"11:End of input while parsing array"}, "end after an element"},
        {"[1,", "", {"11:End of input while parsing array"}, "end after a comma"},
        {"[x]", "", {"3:Unrecognised leading character", kExpectArray}, "unknown element"},
        {"[tru]", "", {"3:Expected 'true'", kExpectArray}, "broken true"},
        {"[fals]", "", {"3:Expected 'false'", kExpectArray}, "broken false"},
        {"[nul]", "", {"3:Expected 'null'", kExpectArray}, "broken null"},
        // Numbers.
        {"[-]", "", {"2:No digits after initial minus", kExpectArray}, "lone minus"},
        {"[-a]", "", {"2:No digits after initial minus", kExpectArray}, "minus and a letter"},
        {"[01]", "", {"2:Leading 0 disallowed in number", kExpectArray}, "leading zero"},
        {"[-01]", "", {"2:Leading 0 disallowed in number", kExpectArray}, "negative leading zero"},
        {"[1.]", "", {"2:No digits after decimal point", kExpectArray}, "number ending in its point"},
        {"[1.e5]", "", {"2:No digits after decimal point", kExpectArray}, "point then exponent"},
        {"[1e]", "", {"2:No digits after exponent", kExpectArray}, "number ending in its e"},
        {"[1E+]", "", {"2:No digits after exponent", kExpectArray}, "exponent sign without digits"},
        {"[+1]", "", {"2:Leading + disallowed in number", kExpectArray}, "leading plus"},
        {"[.5]", "", {"3:Unrecognised leading character", kExpectArray}, "a point is no number start"},
        {"[1e999]", "", {"2:Number out of range for a double", kExpectArray}, "past the largest double"},
        {"[-1e999]", "", {"2:Number out of range for a double", kExpectArray}, "past the lowest double"},
        {"[1" + std::string(400, '0') + "]",
         "",
         {"2:Number out of range for a double", kExpectArray},
         "a whole number of 401 digits"},
        {"{\"a\":1.5e309}",
         "",
         {"2:Number out of range for a double", "3:Object value expected for key: a"},
         "inside an object"},
        {"[1.7976931348623157e308,1.5e300,1e-999]",
         "[d:1.7976931348623157e+308,d:1.5000000000000001e+300,d:0]",
         {},
         "numbers past the float range are doubles, and a tiny number is zero"},
        // Objects.
        {"{", "", {"11:End of input while parsing object"}, "end right after the brace"},
        {"{\"a\":1", "", {"11:End of input while parsing object"}, "end after a member"},
        {"{\"a\":1,}", "", {"9:Trailing comma disallowed in object"}, "trailing comma"},
        {"{1:2}", "", {"3:Object key string expected"}, "a number as key"},
        {"{,}", "", {"3:Object key string expected"}, "a comma as key"},
        {"{\"a\" 1}", "", {"3:Expected ':' separating key and value"}, "missing colon"},
        {"{\"a\"", "", {"3:Expected ':' separating key and value"}, "end before the colon"},
        {"{\"a\":}",
         "",
         {"3:Unrecognised leading character", "3:Object value expected for key: a"},
         "no value"},
        {"{\"a\":",
         "",
         {"11:Unexpected end of string", "3:Object value expected for key: a"},
         "end after colon"},
        {"{\"a\":tru}", "", {"3:Expected 'true'", "3:Object value expected for key: a"}, "broken word value"},
        {"{\"a\":[1,]}",
         "",
         {"9:Trailing comma disallowed in array", "3:Object value expected for key: a"},
         "errors pile up from the inside out"},
        {"{\"%s%n\":x}",
         "",
         {"3:Unrecognised leading character", "3:Object value expected for key: %s%n"},
         "a key is never a format"},
        {"{\"k\\u0000x\":[}",
         "",
         {"3:Unrecognised leading character", kExpectArray, "3:Object value expected for key: k"},
         "the key in the message ends at its zero byte"},
        {"{\"a\\q\":1}",
         "",
         {"8:Illegal escape sequence '0x71'", "3:Object key string expected"},
         "a key must read cleanly"},
        // Strings.
        {"[\"abc", "", {"5:Unescaped control character '0x0'", kExpectArray}, "end after plain characters"},
        {"[\"", "", {"5:Unescaped control character '0x0'", kExpectArray}, "end right after the quote"},
        {"[\"ab\\n",
         "",
         {"11:Unexpected EOF while parsing string", kExpectArray},
         "end right after an escape"},
        {"[\"ab\\", "", {"8:Illegal escape sequence '0x0'", kExpectArray}, "end inside an escape"},
        {"[\"a\nb\"]", "", {"5:Unescaped control character '0xa'", kExpectArray}, "raw line feed"},
        {"[\"a\x1f\"]", "", {"5:Unescaped control character '0x1f'", kExpectArray}, "raw unit separator"},
        {"[\"\\q\"]", "", {"8:Illegal escape sequence '0x71'", kExpectArray}, "unknown escape"},
        {"[\"\\\xe4\"]",
         "",
         {"8:Illegal escape sequence '0xffe4'", kExpectArray},
         "high byte shown sign-extended"},
        {"[\"\\u12G4\"]",
         "",
         {"6:Missing hex digit in quad", "6:Missing hex quad", "6:Broken unicode character", kExpectArray},
         "bad hex digit"},
        {"[\"\\u12",
         "",
         {"6:Missing hex digit in quad", "6:Missing hex quad", "6:Broken unicode character", kExpectArray},
         "text ends inside the quad"},
        {"[\"\\uDC00\"]",
         "",
         {"6:Invalid high character in surrogate pair", "6:Broken unicode character", kExpectArray},
         "a lone low surrogate"},
        {"[\"\\uD83D\"]",
         "",
         {"6:Missing low character in surrogate pair", "6:Broken unicode character", kExpectArray},
         "a high surrogate alone"},
        {"[\"\\uD83Dx\"]",
         "",
         {"6:Missing low character in surrogate pair", "6:Broken unicode character", kExpectArray},
         "a high surrogate followed by a letter"},
        {"[\"\\uD83D\\u12\"]",
         "",
         {"6:Missing hex digit in quad", "6:Missing low character in surrogate pair",
          "6:Broken unicode character", kExpectArray},
         "bad digit in the low half"},
        {"[\"\\uD83D\\u0041\"]",
         "",
         {"6:Invalid low surrogate char", "6:Broken unicode character", kExpectArray},
         "low half out of range"},
        {"[\"\\uD83D\\uE000\"]",
         "",
         {"6:Invalid low surrogate char", "6:Broken unicode character", kExpectArray},
         "low half above DFFF"},
        {"[\"\\uDBFF\\uDFFF\"]", "[s\"\\xF4\\x8F\\xBF\\xBF\"]", {}, "highest code point"},
    };
    return cases;
}

class JsonReaderTest : public rzkit_test::PoolTest {};

TEST_F(JsonReaderTest, TableOfTexts) {
    // One parser reads all the rows, so an error left over from one text would show up in the
    // trace of the next.
    RZJsonParser* parser = RZJsonParser::create();
    for (const ReaderCase& c : readerCases()) {
        // Names the row in any failure message below, which would otherwise give only the line
        // inside the loop.
        SCOPED_TRACE(std::string(c.why) + ": " + c.text);
        CCObject* result = parser->objectWithBytes(c.text.data(), c.text.size());
        if (c.result.empty()) {
            EXPECT_EQ(result, nullptr);
        } else {
            EXPECT_EQ(dump(result), c.result);
        }
        // The trace has to be checked before the second read, which replaces it. For a good text
        // errorTrace is null, and traceOf has to turn that into an empty list to match the row.
        EXPECT_EQ(traceOf(parser->errorTrace()), c.trace);
        // The zero-terminated form reads these texts the same way.
        CCObject* again = parser->objectWithString(c.text.c_str());
        if (c.text.find('\0') == std::string::npos) {
            // Both results are null for a text that fails, so dump is also called with null here.
            EXPECT_EQ(dump(again), dump(result));
            EXPECT_EQ(traceOf(parser->errorTrace()), c.trace);
        }
    }
}

// Null is an error with its own code and one trace entry, distinct from the empty text, which
// gives code 11. The next successful call must remove that entry.
TEST_F(JsonReaderTest, NullTextAndTraceLifetime) {
    RZJsonParser* parser = RZJsonParser::create();
    EXPECT_EQ(parser->objectWithString(nullptr), nullptr);
    EXPECT_EQ(traceOf(parser->errorTrace()), std::vector<std::string>{"12:Json string is NULL"});
    // The trace holds RZError objects, and this cast relies on it. The pointer is used before the
    // next read, which clears the trace.
    auto* error = static_cast<RZError*>(parser->errorTrace()->objectAtIndex(0));
    EXPECT_EQ(error->getDomain(), "RZJsonErrorDomain");
    // Each call starts with a clear trace.
    ASSERT_NE(parser->objectWithString("[]"), nullptr);
    EXPECT_EQ(parser->errorTrace(), nullptr);
}

// The two entry points differ on a zero byte. The zero-terminated form takes it as the end, while
// the form with a length reads on and treats it like any other byte that doesn't belong there.
TEST_F(JsonReaderTest, TextEndsAtZeroByteOrReadsItAsControlCharacter) {
    RZJsonParser* parser = RZJsonParser::create();
    // The length is needed because a string built from the literal alone would stop at the zero
    // byte: 3 bytes for [1], 1 zero byte and 7 letters make 11.
    const std::string text("[1]\0garbage", 11);
    EXPECT_EQ(dump(parser->objectWithString(text.c_str())), "[i:1]");
    // After [1] the reader stands on the zero byte with 8 bytes left. It is not white space, so it
    // counts as garbage.
    EXPECT_EQ(parser->objectWithBytes(text.data(), text.size()), nullptr);
    EXPECT_EQ(traceOf(parser->errorTrace()), std::vector<std::string>{"10:Garbage after JSON"});
    // Seven bytes with the zero byte in the middle of the string. Inside quotes it is reported as
    // an unescaped control character, just as 0x1f is in the table.
    const std::string inString("[\"a\0b\"]", 7);
    EXPECT_EQ(parser->objectWithBytes(inString.data(), inString.size()), nullptr);
    EXPECT_EQ(traceOf(parser->errorTrace()),
              (std::vector<std::string>{"5:Unescaped control character '0x0'", kExpectArray}));
}

TEST_F(JsonReaderTest, UnterminatedStringNeverReadsPastTheText) {
    // The bytes after the given length hold a closing quote: it must not be seen.
    const char buffer[] = "[\"abc\"]";
    RZJsonParser* parser = RZJsonParser::create();
    // Five bytes are ["abc without the closing quote. The end of the text is reported as control
    // character 0x0, the same message that a real zero byte gives.
    EXPECT_EQ(parser->objectWithBytes(buffer, 5), nullptr);
    EXPECT_EQ(traceOf(parser->errorTrace()),
              (std::vector<std::string>{"5:Unescaped control character '0x0'", kExpectArray}));
    // With the sixth byte the string is complete, so the error moves outwards: now the array lacks
    // its end, and there is only one entry.
    EXPECT_EQ(parser->objectWithBytes(buffer, 6), nullptr);
    EXPECT_EQ(traceOf(parser->errorTrace()), std::vector<std::string>{"11:End of input while parsing array"});
    // Every prefix of a rich text fails cleanly (ASan checks the reads).
    const std::string rich = "{\"k\":[\"\\ud83d\\ude00\",-1.5e3,true,null,{\"x\":\"\\u00e9\"}]}";
    // The outermost brace closes with the last byte, so each shorter prefix is incomplete and must
    // fail. The cuts fall inside escapes, the surrogate pair, the number and the words as well as
    // between them, and n = 0 gives the empty text.
    for (size_t n = 0; n < rich.size(); ++n) {
        // A copy of its own, so the bytes that follow in rich do not lie behind the prefix.
        std::string prefix = rich.substr(0, n);
        EXPECT_EQ(parser->objectWithBytes(prefix.data(), prefix.size()), nullptr) << prefix;
        EXPECT_NE(parser->errorTrace(), nullptr);
    }
    EXPECT_NE(parser->objectWithBytes(rich.data(), rich.size()), nullptr);
}

// Builds a text of pure nesting with nothing in the innermost pair: depth 2 with brackets gives
// [[]]. The number of levels therefore equals depth.
std::string nested(int depth, const char* open, const char* close) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

// The default limit is 512 containers on one path, and arrays and objects count alike. The sizes
// 512 and 513 lie on either side of it.
TEST_F(JsonReaderTest, DepthLimit) {
    RZJsonParser* parser = RZJsonParser::create();
    EXPECT_NE(parser->objectWithString(nested(512, "[", "]").c_str()), nullptr);

    EXPECT_EQ(parser->objectWithString(nested(513, "[", "]").c_str()), nullptr);
    std::vector<std::string> expected{"7:Nested too deep"};
    // The 513th bracket is refused, and each of the 512 arrays around it then adds its own entry,
    // so the trace has 513 entries in all.
    expected.insert(expected.end(), 512, kExpectArray);
    EXPECT_EQ(traceOf(parser->errorTrace()), expected);

    std::string objects;
    // Each object holds the next under the key a, and the innermost holds 1. The 513th brace is
    // refused before its member is looked at, so the 1 never matters.
    for (int i = 0; i < 513; ++i) objects += "{\"a\":";
    objects += "1";
    for (int i = 0; i < 513; ++i) objects += "}";
    EXPECT_EQ(parser->objectWithString(objects.c_str()), nullptr);
    std::vector<std::string> expectedObjects{"7:Nested too deep"};
    expectedObjects.insert(expectedObjects.end(), 512, "3:Object value expected for key: a");
    EXPECT_EQ(traceOf(parser->errorTrace()), expectedObjects);

    // Zero lifts the limit of 512, and 3000 levels then read well. The setting stays with the
    // parser until it is changed again.
    parser->setMaxDepth(0);
    EXPECT_NE(parser->objectWithString(nested(3000, "[", "]").c_str()), nullptr);
    // Unlimited still never overflows the stack: a hostile nesting fails cleanly.
    EXPECT_EQ(parser->objectWithString(nested(1000000, "[", "]").c_str()), nullptr);
    // Only the first entry is compared here, because the depth at which the reader gives up
    // without a set limit is not fixed by this test.
    EXPECT_EQ(traceOf(parser->errorTrace()).front(), "7:Nested too deep");
    std::string deepObjects;
    // No value and no closing braces follow. The depth error must come before the reader reaches
    // the end of the text, which would give code 11 instead.
    for (int i = 0; i < 1000000; ++i) deepObjects += "{\"a\":";
    EXPECT_EQ(parser->objectWithString(deepObjects.c_str()), nullptr);
    EXPECT_EQ(traceOf(parser->errorTrace()).front(), "7:Nested too deep");
    EXPECT_GT(parser->errorTrace()->count(), 1000u);  // thousands of levels were allowed
    // Only containers count towards the depth: [[1]] has two and fits, though the number lies
    // inside them, while [[[1]]] has three.
    parser->setMaxDepth(2);
    EXPECT_NE(parser->objectWithString("[[1]]"), nullptr);
    EXPECT_EQ(parser->objectWithString("[[[1]]]"), nullptr);
}

// Callers use the results through the engine's own classes, so the casts must succeed: a
// dictionary at the top, and RZNumber, CCString and RZNull inside it.
TEST_F(JsonReaderTest, ResultsAreEngineContainersWithNumberViews) {
    RZJsonParser* parser = RZJsonParser::create();
    auto* root = dynamic_cast<CCDictionary*>(parser->objectWithString("{\"n\":1e3,\"s\":\"x\",\"z\":null}"));
    ASSERT_NE(root, nullptr);
    auto* n = dynamic_cast<RZNumber*>(root->objectForKey("n"));
    ASSERT_NE(n, nullptr);
    // 1e3 is whole in value but written with an exponent, which makes it a double. intValue still
    // gives 1000, so a reader of the tree need not know the stored kind.
    EXPECT_EQ(n->valueType(), kRZNumberTypeDouble);
    EXPECT_EQ(n->intValue(), 1000);
    EXPECT_NE(dynamic_cast<CCString*>(root->objectForKey("s")), nullptr);
    EXPECT_NE(dynamic_cast<RZNull*>(root->objectForKey("z")), nullptr);
    // Results live by the pool only: one reference, pending once.
    EXPECT_EQ(root->retainCount(), 1u);
    // The number's single reference is the one its dictionary holds, so n must not be used after
    // root is gone unless it is retained.
    EXPECT_EQ(n->retainCount(), 1u);
}

// Thousands of damaged texts: every read either fails with a trace or gives a tree whose
// written text reads back and writes again unchanged.
TEST_F(JsonReaderTest, DamagedTextsFailCleanlyOrRoundTrip) {
    const std::string seeds[] = {
        "{\"FeaturedGames\":[{\"AppID\":\"123\",\"Name\":\"A "
        "\\u00e9\",\"Price\":\"0.99\"},{\"x\":[1,-2.5e3,true]}]}",
        "[[\"\\ud83d\\ude00\",null,false],{\"k\":{\"n\":-0.25}},\"\\t\\\"\\\\\",3000000000]",
    };
    // Rich in brackets, quotes, escape letters and digits, so an edit often hits a place where the
    // grammar matters. A control byte, 0x7f and a high byte are in it too.
    const char alphabet[] = "{}[]\",:\\/ u0123456789abcdefABCDEF.eE+-tfnrlsx\x01\x7f\xe4";
    // The fixed start makes each run produce the same texts, so a failure can be repeated.
    unsigned seed = 2024;
    auto next = [&seed]() {
        // The product is meant to overflow; for an unsigned type this wraps round and is well
        // defined.
        seed = seed * 1103515245u + 12345u;
        // Drops the low 16 bits and keeps 15 of the rest, giving 0 to 32767. The first call turns
        // 2024 into 131874305, and shifting that by 16 gives 2012.
        return (seed >> 16) & 0x7FFF;
    };
    auto* json = new RZJSON();  // outlive the pool drains below
    auto* parser = new RZJsonParser();
    int parsed = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = seeds[round % 2];
        // One to three edits. The first draw, 2012, leaves 2 when divided by 3, so round 0 makes
        // three edits to the first seed.
        const int edits = 1 + next() % 3;
        for (int e = 0; e < edits; ++e) {
            const size_t at = next() % text.size();
            switch (next() % 3) {
                case 0:
                    // The size less one leaves out the literal's terminator, so an edit does not
                    // put a raw zero byte into the text.
                    text[at] = alphabet[next() % (sizeof alphabet - 1)];
                    break;
                case 1:
                    text.erase(at, 1);
                    break;
                default:
                    // Inserts before the byte at this place, so the last byte of the text stays
                    // last in this case.
                    text.insert(at, 1, alphabet[next() % (sizeof alphabet - 1)]);
                    break;
            }
            // An empty text would make the next draw of a place divide by zero, so one byte is put
            // back.
            if (text.empty()) text = "[";
        }
        CCObject* tree = parser->objectWithBytes(text.data(), text.size());
        if (!tree) {
            // Failure is a normal outcome here, but it must come with a trace. The counterpart
            // below is that a tree must come without one.
            ASSERT_NE(parser->errorTrace(), nullptr) << text;
            continue;
        }
        ASSERT_EQ(parser->errorTrace(), nullptr) << text;
        ++parsed;
        // Writing is stable: what was written reads back and writes the same text (the
        // writer's six decimals and missing exponents may change number kinds, not text).
        CCString* written = json->stringWithObject(tree);
        // Anything the reader accepts, the writer must be able to write.
        ASSERT_NE(written, nullptr) << text;
        CCObject* reread = json->objectWithString(written->getCString());
        ASSERT_NE(reread, nullptr) << written->getString();
        // Texts are compared, not trees, since a number may come back as another kind and still be
        // written the same way.
        EXPECT_EQ(json->stringWithObject(reread)->getString(), written->getString()) << text;
        // Frees the trees and strings gathered so far, so they do not pile up over 3000 rounds. It
        // stands at the end of the round because tree, written and reread may be gone afterwards.
        if (round % 200 == 0) CCPoolManager::sharedPoolManager()->getCurReleasePool()->clear();
    }
    // Guards the test itself: if nearly all texts failed to read, the loop would pass without
    // having checked the writing.
    EXPECT_GT(parsed, 100);  // the damage leaves many texts readable
    // Both were made with new and belong to the test, so the pool does not free them.
    parser->release();
    json->release();
}

// RZJSON differs from the parser beneath it: a success leaves the earlier trace in place, so a
// trace alone does not mean that the last read failed. Callers must look at the result first. The
// next failure replaces the trace rather than adding to it, which is why "x" leaves a single
// entry.
TEST_F(JsonReaderTest, FacadeKeepsTheTraceOfTheLastFailure) {
    RZJSON* json = RZJSON::create();
    EXPECT_EQ(json->objectWithString("[1,]"), nullptr);
    EXPECT_EQ(traceOf(json->errorTrace()), std::vector<std::string>{"9:Trailing comma disallowed in array"});
    EXPECT_NE(json->objectWithString("[1]"), nullptr);
    EXPECT_EQ(traceOf(json->errorTrace()), std::vector<std::string>{"9:Trailing comma disallowed in array"});
    EXPECT_EQ(json->objectWithString("x"), nullptr);
    EXPECT_EQ(traceOf(json->errorTrace()), std::vector<std::string>{"3:Unrecognised leading character"});
}

}  // namespace
