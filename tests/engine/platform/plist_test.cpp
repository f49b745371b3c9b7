// Property lists written by Python's plistlib in XML and binary form, read, written back,
// damaged and nested too deep.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCAutoreleasePool.h"
#include "engine/cocoa/CCDictionary.h"
#include "engine/cocoa/CCInteger.h"
#include "engine/cocoa/CCString.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/platform/linux/CCPlistSupport.h"
#include "engine/platform/resource_test_util.h"
#include "support/hostile_plists.h"

using engine::CCArray;
using engine::CCDictionary;
using engine::CCObject;
using engine::CCString;
using hostile_plists::chainedArrays;
using hostile_plists::nestedArrayXml;
using resource_test::dataFolder;
using resource_test::readFile;
using resource_test::TempFolder;

namespace {

class PlistTest : public ::testing::Test {
protected:
    void SetUp() override { engine::CCPoolManager::sharedPoolManager()->push(); }
    void TearDown() override { engine::CCPoolManager::sharedPoolManager()->pop(); }
    engine::CCFileUtils* files = engine::CCFileUtils::sharedFileUtils();
};

std::string text(CCObject* object) {
    CCString* string = dynamic_cast<CCString*>(object);
    return string ? string->getString() : std::string("<not a text>");
}

}  // namespace

TEST_F(PlistTest, ReadsBothFormatsIntoTexts) {
    for (const char* file : {"values.xml.plist", "values.bin.plist"}) {
        CCDictionary* dict = files->createCCDictionaryWithContentsOfFile(dataFolder() + file);
        ASSERT_NE(dict, nullptr) << file;
        EXPECT_EQ(dict->retainCount(), 1u);
        EXPECT_EQ(text(dict->objectForKey("integer")), "7") << file;
        EXPECT_EQ(text(dict->objectForKey("negative")), "-42") << file;
        EXPECT_EQ(text(dict->objectForKey("yes")), "1") << file;
        EXPECT_EQ(text(dict->objectForKey("no")), "0") << file;
        EXPECT_EQ(text(dict->objectForKey("half")), "0.5") << file;
        EXPECT_EQ(text(dict->objectForKey("tenth")), "0.1") << file;
        EXPECT_EQ(text(dict->objectForKey("text")), "h\xc3\xa9llo \xe4\xb8\x96\xe7\x95\x8c") << file;
        EXPECT_EQ(dict->objectForKey("date"), nullptr) << file;
        EXPECT_EQ(dict->objectForKey("data"), nullptr) << file;
        EXPECT_EQ(dict->count(), 9u) << file;

        CCDictionary* nested = dynamic_cast<CCDictionary*>(dict->objectForKey("nested"));
        ASSERT_NE(nested, nullptr) << file;
        EXPECT_EQ(text(nested->objectForKey("inner")), "value");
        EXPECT_EQ(text(nested->objectForKey("count")), "3");

        // The data item leaves no gap.
        CCArray* list = dynamic_cast<CCArray*>(dict->objectForKey("list"));
        ASSERT_NE(list, nullptr) << file;
        ASSERT_EQ(list->count(), 4u) << file;
        EXPECT_EQ(text(list->objectAtIndex(0)), "a");
        EXPECT_EQ(text(list->objectAtIndex(1)), "1");
        EXPECT_EQ(text(list->objectAtIndex(2)), "b");
        EXPECT_NE(dynamic_cast<CCDictionary*>(list->objectAtIndex(3)), nullptr);
        dict->release();
    }
}

TEST_F(PlistTest, ArraysAndWrongRoots) {
    for (const char* file : {"array.xml.plist", "array.bin.plist"}) {
        CCArray* array = files->createCCArrayWithContentsOfFile(dataFolder() + file);
        ASSERT_EQ(array->count(), 3u) << file;
        EXPECT_EQ(text(array->objectAtIndex(0)), "first");
        EXPECT_EQ(text(array->objectAtIndex(1)), "2");
        EXPECT_EQ(text(array->objectAtIndex(2)), "third");
        array->release();
        EXPECT_EQ(files->createCCDictionaryWithContentsOfFile(dataFolder() + file), nullptr) << file;
    }
    // A dictionary file or a missing file read as an array gives an empty array.
    for (const std::string& name : {dataFolder() + "values.xml.plist", dataFolder() + "missing.plist"}) {
        CCArray* array = files->createCCArrayWithContentsOfFile(name);
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(array->count(), 0u);
        array->release();
    }
    EXPECT_EQ(files->createCCDictionaryWithContentsOfFile(dataFolder() + "missing.plist"), nullptr);
    // The containers' own forms are autoreleased.
    CCDictionary* dict = CCDictionary::createWithContentsOfFile((dataFolder() + "values.bin.plist").c_str());
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(text(dict->objectForKey("integer")), "7");
    EXPECT_EQ(CCArray::createWithContentsOfFile("missing.plist")->count(), 0u);
}

TEST_F(PlistTest, WritesXmlThatReadsBack) {
    TempFolder temp;
    CCDictionary* root = CCDictionary::create();
    CCDictionary* inner = CCDictionary::create();
    inner->setObject(CCString::create("deep"), "level");
    CCArray* list = CCArray::create();
    list->addObject(CCString::create("one"));
    list->addObject(engine::CCInteger::create(5));  // dropped
    list->addObject(CCString::create("two & <three>"));
    root->setObject(inner, "inner");
    root->setObject(list, "list");
    root->setObject(CCString::create("v"), "k");
    root->setObject(engine::CCInteger::create(7), "number");  // dropped
    const std::string path = temp / "out.plist";
    ASSERT_TRUE(root->writeToFile(path.c_str()));

    const std::vector<unsigned char> written = readFile(path);
    ASSERT_GT(written.size(), 10u);
    EXPECT_EQ(std::string(written.begin(), written.begin() + 5), "<?xml");

    CCDictionary* back = files->createCCDictionaryWithContentsOfFile(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->objectForKey("number"), nullptr);
    EXPECT_EQ(text(back->objectForKey("k")), "v");
    EXPECT_EQ(text(dynamic_cast<CCDictionary*>(back->objectForKey("inner"))->objectForKey("level")), "deep");
    CCArray* backList = dynamic_cast<CCArray*>(back->objectForKey("list"));
    ASSERT_NE(backList, nullptr);
    ASSERT_EQ(backList->count(), 2u);
    EXPECT_EQ(text(backList->objectAtIndex(1)), "two & <three>");
    back->release();

    // Python's plistlib reads the file too.
    ASSERT_EQ(access("/usr/bin/python3", X_OK), 0) << "python3 is missing: run scripts/setup";
    const std::string check =
        "/usr/bin/python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
        "assert d=={'inner':{'level':'deep'},'list':['one','two & <three>'],'k':'v'}, d\" '" +
        path + "'";
    EXPECT_EQ(std::system(check.c_str()), 0);
}

TEST_F(PlistTest, FailedWritesReportFailureAndKeepTheOldFile) {
    TempFolder temp;
    CCDictionary* dict = CCDictionary::create();
    dict->setObject(CCString::create("new"), "k");
    EXPECT_FALSE(dict->writeToFile((temp / "missing/out.plist").c_str()));
    EXPECT_FALSE(dict->writeToFile(temp.path().c_str()));  // a folder

    // Nesting past the limit (here a dictionary holding itself) fails without writing.
    resource_test::writeText(temp / "old.plist", "old");
    CCDictionary* loop = CCDictionary::create();
    loop->setObject(loop, "self");
    EXPECT_FALSE(loop->writeToFile((temp / "old.plist").c_str()));
    loop->removeObjectForKey("self");
    EXPECT_EQ(readFile(temp / "old.plist"), (std::vector<unsigned char>{'o', 'l', 'd'}));
}

TEST_F(PlistTest, NestingIsBounded) {
    const std::string fine = nestedArrayXml(engine::kPlistMaxDepth);
    CCObject* object = engine::ccObjectFromPlistData(fine.data(), fine.size());
    ASSERT_NE(object, nullptr);
    object->release();
    for (int depth : {engine::kPlistMaxDepth + 1, 100000}) {
        const std::string deep = nestedArrayXml(depth);
        EXPECT_EQ(engine::ccObjectFromPlistData(deep.data(), deep.size()), nullptr) << depth;
    }
    // Binary: a long chain, and a short one whose shared objects would expand to 2^60 nodes.
    const std::vector<char> shallow = chainedArrays(100, 1);
    object = engine::ccObjectFromPlistData(shallow.data(), shallow.size());
    ASSERT_NE(object, nullptr);
    object->release();
    const std::vector<char> chain = chainedArrays(100000, 1);
    EXPECT_EQ(engine::ccObjectFromPlistData(chain.data(), chain.size()), nullptr);
    const std::vector<char> bomb = chainedArrays(60, 2);
    EXPECT_EQ(engine::ccObjectFromPlistData(bomb.data(), bomb.size()), nullptr);
}

// A key is read whole by libplist before its kind is checked, so keys are walked like
// values: a shared-object bomb or a deep chain as the key refuses the list.
TEST_F(PlistTest, AKeyThatIsNotATextRefusesTheList) {
    const std::vector<char> readable = hostile_plists::dictHoldingChain("k", 3, 1);
    CCObject* object = engine::ccObjectFromPlistData(readable.data(), readable.size());
    ASSERT_NE(dynamic_cast<CCDictionary*>(object), nullptr);
    EXPECT_NE(dynamic_cast<CCArray*>(static_cast<CCDictionary*>(object)->objectForKey("k")), nullptr);
    object->release();

    for (auto [count, fanOut] : {std::pair<uint32_t, int>{1, 1}, {26, 2}, {100000, 1}}) {
        const std::vector<char> bytes = hostile_plists::dictKeyedByChain(count, fanOut);
        EXPECT_EQ(engine::ccObjectFromPlistData(bytes.data(), bytes.size()), nullptr)
            << count << "x" << fanOut;
    }
}

// The parser skips comments, CDATA and processing instructions, so tags inside them must
// not count either way.
TEST_F(PlistTest, TagsInsideCommentsDoNotCountAsNesting) {
    // Closing tags in comments would hide real nesting deep enough to overflow the stack.
    for (const char* after : {"<!--</array>-->", "<!-- </array></array> -->", "<?pi </array>?>"}) {
        const std::string deep = nestedArrayXml(300000, after);
        EXPECT_EQ(engine::ccObjectFromPlistData(deep.data(), deep.size()), nullptr) << after;
    }
    // Opening tags in comments are not nesting: a shallow list full of them reads.
    std::string shallow = nestedArrayXml(2, std::string());
    std::string noise;
    for (int i = 0; i <= engine::kPlistMaxDepth; ++i) noise += "<!--<array>--><!-- <dict> -->";
    shallow.insert(shallow.find("<array>"), noise);
    CCObject* object = engine::ccObjectFromPlistData(shallow.data(), shallow.size());
    ASSERT_NE(dynamic_cast<CCArray*>(object), nullptr);
    object->release();
}

// Shared objects let a few bytes stand for a huge tree; the tree a list may expand to is
// held to a multiple of its own size.
TEST_F(PlistTest, ExpansionIsBoundedByTheFileSize) {
    const std::vector<char> modest = chainedArrays(10, 2);  // 1,023 nodes from a few hundred bytes
    CCObject* object = engine::ccObjectFromPlistData(modest.data(), modest.size());
    ASSERT_NE(object, nullptr);
    object->release();
    for (uint32_t levels : {18u, 22u}) {  // 2^18 - 1 and 2^22 - 1 nodes from about 200 bytes
        const std::vector<char> bomb = chainedArrays(levels, 2);
        EXPECT_EQ(engine::ccObjectFromPlistData(bomb.data(), bomb.size()), nullptr) << levels;
    }
}

TEST_F(PlistTest, TruncatedAndCorruptedFilesFailCleanly) {
    std::mt19937 random(77);
    for (const char* file : {"values.xml.plist", "values.bin.plist", "array.bin.plist"}) {
        const std::vector<unsigned char> original = readFile(dataFolder() + file);
        const std::string name(file);
        for (size_t length = 0; length < original.size(); ++length) {
            CCObject* object =
                engine::ccObjectFromPlistData(reinterpret_cast<const char*>(original.data()), length);
            // XML cut after the root's end tag is still whole; anything shorter fails.
            if (name.find(".bin") != std::string::npos || length + 10 < original.size()) {
                EXPECT_EQ(object, nullptr) << file << " cut at " << length;
            }
            CC_SAFE_RELEASE(object);
        }
        for (int round = 0; round < 400; ++round) {
            std::vector<unsigned char> damaged = original;
            const int flips = 1 + static_cast<int>(random() % 3);
            for (int i = 0; i < flips; ++i)
                damaged[random() % damaged.size()] = static_cast<unsigned char>(random());
            CCObject* object =
                engine::ccObjectFromPlistData(reinterpret_cast<const char*>(damaged.data()), damaged.size());
            CC_SAFE_RELEASE(object);
        }
    }
}

// A property list that cannot be loaded fails with one log line naming the file and why.
TEST_F(PlistTest, FailuresLogOneLineWithTheFileAndTheReason) {
    TempFolder temp;
    resource_test::writeFile(temp / "empty.plist", {});
    resource_test::writeFile(temp / "junk.plist", std::vector<unsigned char>(40, 'x'));
    const std::vector<unsigned char> binary = readFile(dataFolder() + "values.bin.plist");
    resource_test::writeFile(temp / "truncated.plist",
                             std::vector<unsigned char>(binary.begin(), binary.end() - 10));
    resource_test::writeFile(temp / "array.plist", readFile(dataFolder() + "array.xml.plist"));
    // Larger than any property list is allowed to be; a sparse file costs no disk.
    resource_test::writeFile(temp / "huge.plist", {'<'});
    ASSERT_EQ(truncate((temp / "huge.plist").c_str(), 65 * 1024 * 1024), 0);

    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {temp / "missing.plist", "No such file or directory"},
        {temp / "empty.plist", "empty file"},
        {temp / "junk.plist", "XML property list damaged: line 1: "},
        {temp / "truncated.plist", "binary property list damaged"},
        {temp / "huge.plist", "larger than 67108864 bytes"},
        {temp / "array.plist", "the top object is not a dictionary"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(files->createCCDictionaryWithContentsOfFile(c.path), nullptr) << c.path;
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(log.rfind("Engine: CCFileUtils::createCCDictionaryWithContentsOfFile(): " + c.path + ": " +
                                c.reason,
                            0),
                  0u)
            << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    }
}

// libplist aborts on a UTF-16 key holding a zero unit: such a list is refused before it
// gets there, while other non-ASCII keys read as usual.
TEST_F(PlistTest, UnicodeKeysReadAndAZeroUnitInOneIsRefused) {
    CCDictionary* dict = files->createCCDictionaryWithContentsOfFile(dataFolder() + "utf16_keys.bin.plist");
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(text(dict->objectForKey("clé")), "ok");
    dict->release();
    EXPECT_EQ(files->createCCDictionaryWithContentsOfFile(dataFolder() + "zero_key.bin.plist"), nullptr);
}

// A binary list's texts are bytes; the XML it is written back as holds only UTF-8 and the
// characters XML allows, so a text outside them would be written as a file that never reads
// back. Such a list is refused when read, and such a text is never written.
TEST_F(PlistTest, TextsAnXmlListCannotHoldAreRefused) {
    using hostile_plists::Object;
    auto valueList = [](Object value) {
        return hostile_plists::encode({{Object::Dict, {1, 2}, {}}, {Object::Text, {}, "k"}, value});
    };
    auto keyList = [](Object key) {
        return hostile_plists::encode({{Object::Dict, {1, 2}, {}}, key, {Object::Text, {}, "v"}});
    };
    const std::string notXml = "binary property list holds a text that is not UTF-8 an XML file can hold";
    const std::string libplistRefuses = "libplist cannot parse this binary property list";
    const struct {
        const char* name;
        std::vector<char> bytes;
        const std::string& reason;
    } refused[] = {
        {"a lone lead byte", valueList({Object::Text, {}, "a\xdf"}), notXml},
        {"a lone lead byte in a key", keyList({Object::Text, {}, "\xdf"}), notXml},
        {"a stray continuation byte", valueList({Object::Text, {}, "\x80"}), notXml},
        {"a continuation byte as a lead byte", keyList({Object::Text, {}, "\x89\x97"}), notXml},
        {"an overlong slash", valueList({Object::Text, {}, "\xe0\x80\xaf"}), notXml},
        {"past U+10FFFF", valueList({Object::Text, {}, "\xf4\x90\x80\x80"}), notXml},
        {"a control character", valueList({Object::Text, {}, "a\x01"}), notXml},
        {"a control character in a key", keyList({Object::Text, {}, "\x1b"}), notXml},
        {"U+FFFE", valueList({Object::Utf16Text, {}, "\xff\xfe"}), notXml},
        // libplist refuses these itself.
        {"an unpaired UTF-16 surrogate", valueList({Object::Utf16Text, {}, "\xd8\x00"}), libplistRefuses},
        {"an unpaired UTF-16 surrogate in a key", keyList({Object::Utf16Text, {}, "\xdc\x00"}),
         libplistRefuses},
    };
    for (const auto& c : refused) {
        std::string reason;
        plist_t root = engine::ccParsePlist(c.bytes.data(), c.bytes.size(), &reason);
        EXPECT_EQ(root, nullptr) << c.name;
        if (root) plist_free(root);
        EXPECT_EQ(reason, c.reason) << c.name;
    }

    // The file readers log it like any other refusal.
    TempFolder temp;
    const std::vector<char>& bad = refused[0].bytes;
    resource_test::writeFile(temp / "bad.plist", std::vector<unsigned char>(bad.begin(), bad.end()));
    testing::internal::CaptureStdout();
    EXPECT_EQ(files->createCCDictionaryWithContentsOfFile(temp / "bad.plist"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Engine: CCFileUtils::createCCDictionaryWithContentsOfFile(): " + (temp / "bad.plist") + ": " +
                  notXml + "\n");

    // Texts at the edges of what XML holds read, write and read back unchanged.
    const struct {
        const char* name;
        Object value;
        std::string text;
    } kept[] = {
        {"UTF-8 in an ASCII text", {Object::Text, {}, "h\xc3\xa9"}, "h\xc3\xa9"},
        {"tab and line feed", {Object::Text, {}, "\t\n"}, "\t\n"},
        {"U+FFFD", {Object::Utf16Text, {}, "\xff\xfd"}, "\xef\xbf\xbd"},
        {"U+10FFFF as a surrogate pair", {Object::Utf16Text, {}, "\xdb\xff\xdf\xff"}, "\xf4\x8f\xbf\xbf"},
    };
    for (const auto& c : kept) {
        const std::vector<char> bytes = valueList(c.value);
        CCObject* object = engine::ccObjectFromPlistData(bytes.data(), bytes.size());
        auto* dict = dynamic_cast<CCDictionary*>(object);
        ASSERT_NE(dict, nullptr) << c.name;
        EXPECT_EQ(text(dict->objectForKey("k")), c.text) << c.name;
        const std::string path = temp / "kept.plist";
        std::string reason;
        ASSERT_TRUE(dict->writeToFile(path.c_str(), &reason)) << c.name << ": " << reason;
        CCDictionary* back = files->createCCDictionaryWithContentsOfFile(path);
        ASSERT_NE(back, nullptr) << c.name;
        EXPECT_EQ(text(back->objectForKey("k")), c.text) << c.name;
        back->release();
        object->release();
    }

    // Made in code, such a text (value or key) is refused by the writer; the old file stays.
    resource_test::writeText(temp / "old.plist", "old");
    for (bool inKey : {false, true}) {
        CCDictionary* dict = CCDictionary::create();
        dict->setObject(CCString::create(inKey ? "v" : "a\xdf"), inKey ? "\x01" : "k");
        std::string reason;
        EXPECT_FALSE(dict->writeToFile((temp / "old.plist").c_str(), &reason)) << inKey;
        EXPECT_EQ(reason, "holds a text that is not UTF-8 an XML file can hold") << inKey;
        EXPECT_EQ(readFile(temp / "old.plist"), (std::vector<unsigned char>{'o', 'l', 'd'}));
    }
}
