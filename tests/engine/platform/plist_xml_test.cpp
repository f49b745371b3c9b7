// XML property lists through libxml2's reader: the project's fixtures read as libplist's own
// XML parser read them, the constructs that walked around the old nesting scan are refused,
// and a zero byte in a text never reaches libplist's assertion.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/linux/CCPlistSupport.h"
#include "engine/platform/resource_test_util.h"
#include "support/hostile_plists.h"

using hostile_plists::nestedArrayXml;
using resource_test::readFile;

using namespace std::string_literals;

namespace {

// Deleter for the owning handle below. plist_free releases a node with everything under it, so
// wrap just the root of a tree: nodes got from plist_dict_get_item or plist_array_get_item belong
// to their parent and would be freed twice.
struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using Plist = std::unique_ptr<void, PlistFree>;

// LF_TEST_SOURCE_DIR comes from the build. The path steps one folder up from it, so callers give
// paths from that parent, such as "tests/engine/..." or "proj.linux/...".
std::string sourceFile(const std::string& relative) {
    return std::string(LF_TEST_SOURCE_DIR) + "/../" + relative;
}

// Takes over the tree that ccParsePlist returns. A refused list gives a null handle, with the
// explanation in reason.
Plist parse(const std::vector<unsigned char>& bytes, std::string* reason) {
    return Plist(engine::ccParsePlist(reinterpret_cast<const char*>(bytes.data()), bytes.size(), reason));
}

// The length comes from size(), not from a terminator, so a document with a zero byte in the
// middle reaches the parser whole.
Plist parse(const std::string& bytes, std::string* reason) {
    return Plist(engine::ccParsePlist(bytes.data(), bytes.size(), reason));
}

// Where two trees first differ ("" when they are the same): kinds, values, order of arrays,
// keys of dictionaries.
std::string difference(plist_t left, plist_t right, const std::string& where) {
    // The walk goes down both trees in step and stops at the first mismatch. The where argument
    // grows on the way down, so a message reads like "root.list[2]: kinds differ". Kinds are
    // compared first because the getters below assume that both nodes are of the same kind.
    const plist_type type = plist_get_node_type(left);
    if (type != plist_get_node_type(right)) return where + ": kinds differ";
    switch (type) {
        case PLIST_BOOLEAN: {
            uint8_t a = 0, b = 0;
            plist_get_bool_val(left, &a);
            plist_get_bool_val(right, &b);
            return a == b ? "" : where + ": booleans differ";
        }
        case PLIST_UINT: {
            // Negative integers arrive here too, as the same 64 bits read unsigned. Equality still
            // holds for them, but a message shows -42 as 18446744073709551574.
            uint64_t a = 0, b = 0;
            plist_get_uint_val(left, &a);
            plist_get_uint_val(right, &b);
            return a == b ? "" : where + ": " + std::to_string(a) + " != " + std::to_string(b);
        }
        case PLIST_REAL: {
            double a = 0, b = 0;
            plist_get_real_val(left, &a);
            plist_get_real_val(right, &b);
            // Compares bits rather than values: 0.0 and -0.0 count as different, and a NaN equals
            // a NaN with the same bits.
            return std::memcmp(&a, &b, sizeof a) == 0 ? "" : where + ": reals differ";
        }
        case PLIST_STRING: {
            uint64_t a = 0, b = 0;
            // The pointers lead into the nodes and must not be freed. Lengths are compared first,
            // so memcmp never reads past the shorter text.
            const char* textA = plist_get_string_ptr(left, &a);
            const char* textB = plist_get_string_ptr(right, &b);
            return a == b && std::memcmp(textA, textB, a) == 0
                       ? ""
                       : where + ": \"" + textA + "\" != \"" + textB + "\"";
        }
        case PLIST_DATE: {
            // Seconds and microseconds are compared apart, so dates that differ by a fraction of a
            // second are told apart as well.
            int32_t secA = 0, usecA = 0, secB = 0, usecB = 0;
            plist_get_date_val(left, &secA, &usecA);
            plist_get_date_val(right, &secB, &usecB);
            return secA == secB && usecA == usecB ? "" : where + ": dates differ";
        }
        case PLIST_DATA: {
            uint64_t a = 0, b = 0;
            const char* bytesA = plist_get_data_ptr(left, &a);
            const char* bytesB = plist_get_data_ptr(right, &b);
            // Empty data skips memcmp, which needs valid pointers even for a length of zero.
            return a == b && (a == 0 || std::memcmp(bytesA, bytesB, a) == 0) ? "" : where + ": data differ";
        }
        case PLIST_ARRAY: {
            // With the sizes known to be equal, each index below is valid in both arrays.
            const uint32_t count = plist_array_get_size(left);
            if (count != plist_array_get_size(right)) return where + ": array sizes differ";
            for (uint32_t i = 0; i < count; ++i) {
                std::string found = difference(plist_array_get_item(left, i), plist_array_get_item(right, i),
                                               where + "[" + std::to_string(i) + "]");
                if (!found.empty()) return found;
            }
            return "";
        }
        case PLIST_DICT: {
            // Equal sizes make one pass enough: keys are unique within a dictionary, so if each
            // key on the left is found on the right, the right can hold no extra one. The order of
            // keys is not compared.
            if (plist_dict_get_size(left) != plist_dict_get_size(right))
                return where + ": dictionary sizes differ";
            // The iterator is allocated by libplist and freed after the loop, which is why the
            // loop leaves by break and not by return.
            plist_dict_iter iterator = nullptr;
            plist_dict_new_iter(left, &iterator);
            std::string found;
            for (;;) {
                char* key = nullptr;
                plist_t value = nullptr;
                plist_dict_next_item(left, iterator, &key, &value);
                // A null value marks the end of the items.
                if (!value) break;
                plist_t other = plist_dict_get_item(right, key);
                // The key is a copy that the caller owns. It is freed after this line because both
                // the path and the message are built from it.
                found = other ? difference(value, other, where + "." + key) : where + ": no key " + key;
                std::free(key);
                if (!found.empty()) break;
            }
            std::free(iterator);
            return found;
        }
        default:
            // A kind not listed above, such as a UID, is reported as a difference even when both
            // sides hold the same one.
            return where + ": unexpected kind";
    }
}

}  // namespace

// Every XML property list the project ships or tests with reads as libplist's XML parser
// read it, and the XML and binary forms of the same list read alike.
TEST(PlistXmlTest, FixturesReadAsBefore) {
    // The lists under damaged/ belong here as well: they are whole property lists whose contents
    // are wrong for a sprite sheet, so both parsers must read them.
    const char* xmlFixtures[] = {
        "tests/engine/platform/data/values.xml.plist",
        "tests/engine/platform/data/array.xml.plist",
        "tests/engine/platform/data/lookup_v1.plist",
        "tests/engine/platform/data/lookup_v2.plist",
        "tests/engine/sprite_nodes/data/format0.plist",
        "tests/engine/sprite_nodes/data/format1.plist",
        "tests/engine/sprite_nodes/data/format2.plist",
        "tests/engine/sprite_nodes/data/format3.plist",
        "tests/engine/sprite_nodes/data/climbing.plist",
        "tests/engine/sprite_nodes/data/other.plist",
        "tests/engine/sprite_nodes/data/missing_texture.plist",
        "tests/engine/sprite_nodes/data/damaged/format_99.plist",
        "tests/engine/sprite_nodes/data/damaged/format_negative.plist",
        "tests/engine/sprite_nodes/data/damaged/frame_is_text.plist",
        "tests/engine/sprite_nodes/data/damaged/frames_is_array.plist",
        "tests/engine/sprite_nodes/data/damaged/metadata_is_text.plist",
        "tests/engine/sprite_nodes/data/damaged/wrong_types.plist",
        "proj.linux/Resources/Info.plist",
        "proj.linux/Resources/Settings.plist",
    };
    for (const char* file : xmlFixtures) {
        const std::vector<unsigned char> bytes = readFile(sourceFile(file));
        // Stops on an empty read before either parser runs, so the failure names the file and not
        // a parse error.
        ASSERT_FALSE(bytes.empty()) << file;
        std::string reason;
        Plist ours = parse(bytes, &reason);
        ASSERT_NE(ours, nullptr) << file << ": " << reason;
        // plist_from_xml hands its result back through a plain pointer. It starts as null, so a
        // failed parse is caught by the assertion below, and the handle takes it over at once.
        plist_t before = nullptr;
        plist_from_xml(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()),
                       &before);
        Plist libplists(before);
        ASSERT_NE(libplists, nullptr) << file;
        // An empty text means that no difference was found. Otherwise the message holds the path
        // to the first one.
        EXPECT_EQ(difference(ours.get(), libplists.get(), "root"), "") << file;
    }

    // Both sides go through ccParsePlist here, so this checks its XML and binary readers against
    // each other.
    const struct {
        const char* xml;
        const char* binary;
    } pairs[] = {
        {"tests/engine/platform/data/values.xml.plist", "tests/engine/platform/data/values.bin.plist"},
        {"tests/engine/platform/data/array.xml.plist", "tests/engine/platform/data/array.bin.plist"},
        {"tests/engine/sprite_nodes/data/format3.plist",
         "tests/engine/sprite_nodes/data/format3_binary.plist"},
    };
    for (const auto& pair : pairs) {
        std::string reason;
        // The file's bytes are gone once this statement ends, so the tree has to hold its own
        // copies of texts and data.
        Plist xml = parse(readFile(sourceFile(pair.xml)), &reason);
        ASSERT_NE(xml, nullptr) << pair.xml << ": " << reason;
        Plist binary = parse(readFile(sourceFile(pair.binary)), &reason);
        ASSERT_NE(binary, nullptr) << pair.binary << ": " << reason;
        EXPECT_EQ(difference(xml.get(), binary.get(), "root"), "") << pair.xml;
    }
}

// Every kind of value, written the ways property-list writers write them.
TEST(PlistXmlTest, ValuesOfEveryKind) {
    // The base64 text is split by line feeds and tabs, which have to be skipped: joined, it is
    // aGVsbG8A/w==, or "hello", a zero byte and 0xff.
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\"><dict>\n"
        "  <key>data</key><data>\n\taGVs\n\tbG8A/w==\n</data>\n"
        "  <key>empty data</key><data></data>\n"
        "  <key>date</key><date>2001-01-02T00:00:01Z</date>\n"
        "  <key>negative</key><integer>-42</integer>\n"
        "  <key>hex</key><integer>0x10</integer>\n"
        "  <key>real</key><real>2.5e3</real>\n"
        "  <key>escaped</key><string>a &amp; &lt;b&gt; &#x4e16;<![CDATA[ <c> ]]></string>\n"
        "  <key>empty</key><string/>\n"
        "  <key>yes</key><true/><key>no</key><false/>\n"
        "  <!-- a comment --><?a processing instruction?>\n"
        "</dict></plist>\n";
    std::string reason;
    Plist root = parse(xml, &reason);
    ASSERT_NE(root, nullptr) << reason;
    uint64_t length = 0;
    const char* bytes = plist_get_data_ptr(plist_dict_get_item(root.get(), "data"), &length);
    // The s suffix keeps all seven bytes of the expected value. A plain literal would end at the
    // zero and compare just "hello".
    EXPECT_EQ(std::string(bytes, length), "hello\0\xff"s);
    // length still holds 7 from the item before, so the check for 0 also proves that it was
    // written.
    plist_get_data_ptr(plist_dict_get_item(root.get(), "empty data"), &length);
    EXPECT_EQ(length, 0u);
    int32_t seconds = 0, micro = 0;
    plist_get_date_val(plist_dict_get_item(root.get(), "date"), &seconds, &micro);
    // Dates count from the start of 2001: one day of 86400 seconds plus one second.
    EXPECT_EQ(seconds, 86401);
    uint64_t number = 0;
    plist_get_uint_val(plist_dict_get_item(root.get(), "negative"), &number);
    // Signed integers come out through the unsigned getter, and the cast brings the sign back.
    EXPECT_EQ(static_cast<int64_t>(number), -42);
    plist_get_uint_val(plist_dict_get_item(root.get(), "hex"), &number);
    EXPECT_EQ(number, 16u);
    double real = 0;
    plist_get_real_val(plist_dict_get_item(root.get(), "real"), &real);
    EXPECT_EQ(real, 2500.0);
    // One text joined from several pieces: plain characters, the predefined entities, a character
    // reference that becomes three UTF-8 bytes, and a CDATA section whose tag and outer spaces are
    // kept as they are.
    EXPECT_STREQ(plist_get_string_ptr(plist_dict_get_item(root.get(), "escaped"), nullptr),
                 "a & <b> \xe4\xb8\x96 <c> ");
    EXPECT_STREQ(plist_get_string_ptr(plist_dict_get_item(root.get(), "empty"), nullptr), "");
    uint8_t flag = 0;
    plist_get_bool_val(plist_dict_get_item(root.get(), "yes"), &flag);
    EXPECT_EQ(flag, 1);
    // flag is 1 from the check above, so 0 here shows that the false element was really read.
    plist_get_bool_val(plist_dict_get_item(root.get(), "no"), &flag);
    EXPECT_EQ(flag, 0);
    // Ten keys, so the comment and the processing instruction at the end added nothing.
    EXPECT_EQ(plist_dict_get_size(root.get()), 10u);
}

// Each document is refused, and the reason names what is wrong.
TEST(PlistXmlTest, MalformedDocumentsAreRefusedWithAReason) {
    const std::string head = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    // Each reason is a fragment to be found in the message. Some values are well formed but out of
    // range: 99999999999999999999 is above 2^64, about 1.8e19, and the year 3000 lies more seconds
    // after 2001 than the int32_t of plist_get_date_val can hold. In "a===" the single digit
    // carries 6 bits, too few for a byte.
    const struct {
        std::string xml;
        const char* reason;
    } cases[] = {
        {head + "<dict><key>a</key><string>b</string></dict>", "line 1: "},  // no </plist>
        {head + "<dict><key>a</key><string>b</string>", "line 1: "},
        {head + "<array><string>a</string></array></plist><array/>", "line 1: "},
        {head + "<string>a</string><string>b</string></plist>", "more than one top value"},
        {head + "</plist>", "<plist> holds no value"},
        {head + "<dict><string>a</string></dict></plist>", "without a key"},
        {head + "<dict><key>a</key></dict></plist>", "key \"a\" without a value"},
        {head + "<dict><key>a</key><key>b</key></dict></plist>", "two keys in a row"},
        {head + "<array><key>a</key></array></plist>", "<key> outside a dictionary"},
        {head + "<array>text<string>a</string></array></plist>", "text outside a value"},
        {head + "<string><string>a</string></string></plist>", "element <string> inside a <string>"},
        {head + "<set/></plist>", "unknown element <set>"},
        {head + "<integer>12a</integer></plist>", "<integer> \"12a\" is not a number"},
        {head + "<integer>99999999999999999999</integer></plist>", "is not a number"},
        {head + "<real></real></plist>", "<real> \"\" is not a number"},
        {head + "<date>2001-13-01T00:00:00Z</date></plist>", "<date> \"2001-13-01T00:00:00Z\" is not a date"},
        {head + "<date>3000-01-01T00:00:00Z</date></plist>", "is not a date"},
        {head + "<data>a===</data></plist>", "<data> is not base64"},
        {head + "<true>x</true></plist>", "<true> holds text"},
        {"<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY e \"x\">]><plist><string>&e;</string></plist>",
         "entity references are not read"},
        // The outside DTD is not loaded, so its entity is not known either.
        {"<?xml version=\"1.0\"?><!DOCTYPE plist SYSTEM "
         "\"file:///etc/passwd\"><plist><string>&x;</string></plist>",
         "entity references are not read"},
        {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", "XML property list damaged: line 1: "},
    };
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_EQ(parse(c.xml, &reason), nullptr) << c.xml;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.xml << "\n" << reason;
        // rfind from position 0 can match at the start alone, so this checks that the message
        // begins with the prefix.
        EXPECT_EQ(reason.rfind("XML property list ", 0), 0u) << reason;
    }
}

// The three ways past the nesting scan that stood in front of libplist: libxml2 reads each
// as the XML it is and stops long before the nesting could hurt.
TEST(PlistXmlTest, WaysAroundTheOldNestingScanAreRefused) {
    constexpr int kLevels = 200000;
    // The quote after x= is never closed, so to an XML reader what follows is attribute value,
    // where '<' is not allowed. Counted as bare tags, the text would look balanced, with 200001
    // opening and 200001 closing.
    std::string singleQuoted = "<?xml version=\"1.0\"?><plist><array x='>";
    for (int i = 0; i < kLevels; ++i) singleQuoted += "<array>";
    for (int i = 0; i < kLevels; ++i) singleQuoted += "</array>";
    singleQuoted += "</array></plist>";
    const std::string cases[] = {
        singleQuoted,
        nestedArrayXml(kLevels, "<!DOCTYPE x [<!ELEMENT a ANY></array>]>"),
        nestedArrayXml(kLevels, "<?pi x=\"?></array>\"?>"),
        nestedArrayXml(kLevels),
        nestedArrayXml(kLevels, "<!--</array>-->"),
    };
    for (const std::string& xml : cases) {
        std::string reason;
        // The documents run to millions of characters, so a failure prints just the first 120.
        EXPECT_EQ(parse(xml, &reason), nullptr) << xml.substr(0, 120);
        // Just the prefix is checked, as a case may be refused by libxml2 itself or by the depth
        // count, with different wording.
        EXPECT_EQ(reason.rfind("XML property list ", 0), 0u) << reason;
    }
    // At the limit a list reads; one level more is refused by our own count.
    std::string reason;
    EXPECT_NE(parse(nestedArrayXml(engine::kPlistMaxDepth), &reason), nullptr) << reason;
    EXPECT_EQ(parse(nestedArrayXml(engine::kPlistMaxDepth + 1), &reason), nullptr);
    // The 200 is written out here while the documents are built from kPlistMaxDepth, so a change
    // of that limit needs this text changed too.
    EXPECT_NE(reason.find("nested deeper than 200"), std::string::npos) << reason;
}

// libplist asserts when a text holding a zero byte is read: none leaves the parser.
TEST(PlistXmlTest, TextsWithAZeroByteAreRefused) {
    using hostile_plists::Object;
    const std::string head = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k</key>";
    // The s suffix matters: without it the first literal would end at "<string>a", and the list
    // would be refused for its missing end tags, not for the zero. The middle case spells the zero
    // as a character reference, which XML forbids as well, and needs no suffix.
    const std::string xmlCases[] = {
        head + "<string>a\0b</string></dict></plist>"s,
        head + "<string>a&#0;b</string></dict></plist>",
        head + "<string>a</string><key>x\0</key><string>b</string></dict></plist>"s,
    };
    for (const std::string& xml : xmlCases) {
        std::string reason;
        EXPECT_EQ(parse(xml, &reason), nullptr);
        EXPECT_EQ(reason.rfind("XML property list damaged: line 1: ", 0), 0u) << reason;
    }
    // Numbers in braces point to other objects by position, so {1, 2} is a dictionary with object
    // 1 as key and object 2 as value. Texts with a zero carry their length, which a plain literal
    // would lose. In the UTF-16 case the units are 0061, 0000 and 0062: just the middle one is a
    // zero character, while the zero high bytes of the others are ordinary.
    const std::vector<char> binaryCases[] = {
        hostile_plists::encode(
            {{Object::Dict, {1, 2}, {}}, {Object::Text, {}, "k"}, {Object::Text, {}, {"a\0b", 3}}}),
        hostile_plists::encode(
            {{Object::Array, {1}, {}}, {Object::Utf16Text, {}, {"\0a\0\0\0b", 6}}}),  // "a", zero, "b"
        hostile_plists::encode(
            {{Object::Dict, {1, 2}, {}}, {Object::Text, {}, {"k\0", 2}}, {Object::Text, {}, "v"}}),
    };
    for (const std::vector<char>& bytes : binaryCases) {
        std::string reason;
        EXPECT_EQ(engine::ccParsePlist(bytes.data(), bytes.size(), &reason), nullptr);
        // Looking for "zero" makes sure that the list was refused for this and not for some other
        // damage in the encoded bytes.
        EXPECT_NE(reason.find("zero"), std::string::npos) << reason;
    }
    // The same lists without the zero read.
    const std::vector<char> fine = hostile_plists::encode(
        {{Object::Dict, {1, 2}, {}}, {Object::Text, {}, "k"}, {Object::Utf16Text, {}, {"\0a\0b", 4}}});
    std::string reason;
    Plist root(engine::ccParsePlist(fine.data(), fine.size(), &reason));
    ASSERT_NE(root, nullptr) << reason;
    // The value was stored as the units 0061 and 0062 and comes back as UTF-8. Its zero high bytes
    // must not be taken for zero characters.
    EXPECT_STREQ(plist_get_string_ptr(plist_dict_get_item(root.get(), "k"), nullptr), "ab");
}
