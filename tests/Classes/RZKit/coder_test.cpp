/*
 * Checks how RZCoder turns engine containers into a plain tree and back. Encoding walks
 * dictionaries and arrays and puts a two-key dictionary in place of an RZCoding object, filled
 * through that object's encodeWithCoder. Decoding does not rebuild the object: it puts a coder
 * holding the values there, and the caller passes that coder to initWithCoder of an object it made
 * itself. The small record classes at the top supply the nested and the very deep cases. Most
 * results are compared as dump or JSON text, so the order of keys counts as well.
 */
#include <string>

#include "RZKit/RZCoder/RZCoder.h"
#include "RZKit/RZCoder/RZCoding.h"
#include "RZKit/RZJson/RZJSON.h"
#include "rzkit_test_support.h"

using namespace engine;
using namespace razorbill;
using rzkit_test::dump;

namespace {

class Inner : public RZCoding {
public:
    int level = 3;
    void encodeWithCoder(RZCoder* coder) override { coder->encodeIntForKey(level, "level"); }
    // The current level serves as the default, so a missing key leaves it as it was.
    void initWithCoder(RZCoder* coder) override { level = coder->decodeIntForKey("level", level); }
};

// Owns one reference to inner from construction to destruction, so inner is there whenever a coder
// is used. Decoding refills the same Inner instead of replacing it.
class Outer : public RZCoding {
public:
    Outer() : inner(new Inner()) {}
    ~Outer() override { inner->release(); }
    Inner* inner;
    std::string name = "pet";
    void encodeWithCoder(RZCoder* coder) override {
        coder->encodeStringForKey(CCString::create(name), "name");
        coder->encodeObjectForKey(inner, "inner");
    }
    void initWithCoder(RZCoder* coder) override {
        // Without a default a missing string key gives null, as DecodeRules checks, and getString
        // would then be called on null. The present name is passed as the default for that reason.
        name = coder->decodeStringForKey("name", CCString::create(name))->getString();
        // The nested record comes back as a coder, not as an Inner, so its values are handed on
        // here. When the key is missing, inner keeps its level.
        if (RZCoder* nested = coder->decodeObjectForKey("inner")) inner->initWithCoder(nested);
    }
};

// Records a tree deeper than any archive allows: each level encodes the next.
class Chain : public RZCoding {
public:
    explicit Chain(int levels) : depth(levels) {}
    int depth;
    void encodeWithCoder(RZCoder* coder) override {
        if (depth == 0) return;
        // The next level lives on the stack and is gone when this call returns, so the coder has
        // to finish encoding it inside encodeObjectForKey. Chain(2) gives three records, with
        // depths 2, 1 and 0; the last one writes no key and ends the recursion.
        Chain next(depth - 1);
        coder->encodeObjectForKey(&next, "next");
    }
    void initWithCoder(RZCoder*) override {}
};

class CoderTest : public rzkit_test::PoolTest {
protected:
    // A tree that can't be written gives the text <null>, so the comparison fails with a readable
    // message instead of a crash on a null string.
    std::string json(CCObject* tree) {
        CCString* text = RZJSON::create()->stringWithObject(tree);
        return text ? text->getString() : "<null>";
    }
};

// Kinds that a tree can't hold are dropped without failing the walk. In the dictionary the keys
// "double" and "set" vanish. In the array the elements close up: 1, 9.0 and "x" become 1 and "x",
// so "x" moves from index 2 to index 1.
TEST_F(CoderTest, EncodesValuesByKind) {
    CCDictionary* source = CCDictionary::create();
    source->setObject(CCInteger::create(4), "int");
    source->setObject(CCFloat::create(1.5f), "float");
    source->setObject(CCBool::create(true), "bool");
    source->setObject(CCDouble::create(2.5), "double");  // not part of a tree
    source->setObject(CCString::create("s"), "string");
    source->setObject(RZNull::create(), "null");
    source->setObject(
        CCArray::create(CCInteger::create(1), CCDouble::create(9), CCString::create("x"), nullptr), "array");
    source->setObject(CCSet::create(), "set");
    RZCoder* coder = RZCoder::create(nullptr);
    CCDictionary* tree = coder->getEncodeDictionary(source);
    EXPECT_EQ(dump(tree),
              "{\"int\":i:4,\"float\":f:1.5,\"bool\":b:true,\"string\":s\"s\",\"null\":null,\"array\":[i:1,"
              "s\"x\"]}");
    // Strings, numbers and nulls are the same objects.
    EXPECT_EQ(tree->objectForKey("string"), source->objectForKey("string"));
    // Null input gives null, not an empty container, so a caller can tell the two apart.
    EXPECT_EQ(coder->getEncodeDictionary(nullptr), nullptr);
    EXPECT_EQ(coder->getEncodeArray(nullptr), nullptr);
    EXPECT_EQ(coder->getObjectDictionary(nullptr), nullptr);
}

// A tree has text keys only, so the integer keys 7 and -3 become "7" and "-3". Decoding gives the
// same dump again; it does not bring back the integer form.
TEST_F(CoderTest, IntegerKeysBecomeDecimalText) {
    CCDictionary* source = CCDictionary::create();
    source->setObject(CCString::create("seven"), 7);
    source->setObject(CCString::create("minus"), -3);
    RZCoder* coder = RZCoder::create(nullptr);
    CCDictionary* tree = coder->getEncodeDictionary(source);
    EXPECT_EQ(dump(tree), "{\"7\":s\"seven\",\"-3\":s\"minus\"}");
    EXPECT_EQ(dump(coder->getDecodeDictionary(tree)), "{\"7\":s\"seven\",\"-3\":s\"minus\"}");
}

TEST_F(CoderTest, RecordFormAndNestedRecords) {
    auto* outer = new Outer();
    outer->name = "cat";
    outer->inner->level = 9;
    CCDictionary* source = CCDictionary::create();
    source->setObject(outer, "record");
    // The dictionary holds its own reference, so the one from new is given up here and the record
    // dies with source.
    outer->release();
    RZCoder* coder = RZCoder::create(nullptr);
    CCDictionary* tree = coder->getEncodeDictionary(source);
    // CodingClass reads RZCoder for the outer and the inner record alike. The tree does not tell
    // which C++ class wrote a record, so the reader must know which type to restore.
    EXPECT_EQ(json(tree),
              "{\"record\":{\"CodingClass\":\"RZCoder\",\"CodingValue\":{\"name\":\"cat\",\"inner\":"
              "{\"CodingClass\":\"RZCoder\",\"CodingValue\":{\"level\":9}}}}}");

    CCDictionary* decoded = coder->getDecodeDictionary(tree);
    auto* recordCoder = dynamic_cast<RZCoder*>(decoded->objectForKey("record"));
    ASSERT_NE(recordCoder, nullptr);
    ASSERT_NE(recordCoder->decodeObjectForKey("inner"), nullptr);
    // A fresh Outer starts with "pet" and level 3, so finding "cat" and 9 afterwards proves that
    // both values came through the coder.
    Outer restored;
    restored.initWithCoder(recordCoder);
    EXPECT_EQ(restored.name, "cat");
    EXPECT_EQ(restored.inner->level, 9);
}

// A dictionary becomes a coder only when its CodingClass is RZCoder and its CodingValue is a
// dictionary. An empty CodingValue still qualifies, while a foreign class name or a number as
// value leaves an ordinary dictionary with both keys in place.
TEST_F(CoderTest, DecodeRules) {
    RZJSON* json = RZJSON::create();
    auto* tree = static_cast<CCDictionary*>(
        json->objectWithString("{\"empty\":{\"CodingClass\":\"RZCoder\",\"CodingValue\":{}},"
                               "\"other\":{\"CodingClass\":\"Other\",\"CodingValue\":{}},"
                               "\"notdict\":{\"CodingClass\":\"RZCoder\",\"CodingValue\":1},"
                               "\"list\":[{\"CodingClass\":\"RZCoder\",\"CodingValue\":{\"a\":1}},2]}"));
    ASSERT_NE(tree, nullptr);
    RZCoder* coder = RZCoder::create(nullptr);
    CCDictionary* decoded = coder->getDecodeDictionary(tree);

    auto* empty = dynamic_cast<RZCoder*>(decoded->objectForKey("empty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getEncodeDic()->count(), 0u);
    // Missing keys give the caller's default for numbers and flags. Strings, dictionaries and
    // objects asked for without a default give null.
    EXPECT_EQ(empty->decodeIntForKey("x", 5), 5);
    EXPECT_EQ(empty->decodeFloatForKey("x", 1.5f), 1.5f);
    EXPECT_EQ(empty->decodeDoubleForKey("x", 2.5), 2.5);
    EXPECT_TRUE(empty->decodeBoolForKey("x", true));
    EXPECT_EQ(empty->decodeStringForKey("x"), nullptr);
    EXPECT_EQ(empty->decodeDictionaryForKey("x"), nullptr);
    EXPECT_EQ(empty->decodeObjectForKey("x"), nullptr);

    EXPECT_EQ(dump(decoded->objectForKey("other")), "{\"CodingClass\":s\"Other\",\"CodingValue\":{}}");
    EXPECT_EQ(dump(decoded->objectForKey("notdict")), "{\"CodingClass\":s\"RZCoder\",\"CodingValue\":i:1}");
    auto* list = static_cast<CCArray*>(decoded->objectForKey("list"));
    ASSERT_EQ(list->count(), 2u);
    // Records inside arrays are converted too, and the plain 2 beside this one keeps its place.
    EXPECT_NE(dynamic_cast<RZCoder*>(list->objectAtIndex(0)), nullptr);
    EXPECT_EQ(coder->getDecodeDictionary(nullptr), nullptr);
    EXPECT_EQ(coder->getDecodeObject(nullptr), nullptr);
}

TEST_F(CoderTest, PerKeyOperations) {
    RZCoder* coder = RZCoder::create(nullptr);
    coder->encodeStringForKey(CCString::create("first"), "s");
    // Writing null does not erase: the value stored before under this key stays.
    coder->encodeStringForKey(nullptr, "s");
    EXPECT_EQ(coder->decodeStringForKey("s")->getString(), "first");
    EXPECT_EQ(coder->decodeIntForKey("s", 4), 4);  // a string is no number

    coder->encodeFloatForKey(2.9f, "f");
    // Numbers convert between kinds on reading. 2.9 loses its fraction and gives 2, and being
    // nonzero it reads as true.
    EXPECT_EQ(coder->decodeIntForKey("f"), 2);
    EXPECT_TRUE(coder->decodeBoolForKey("f"));
    coder->encodeIntForKey(3, "i");
    EXPECT_EQ(coder->decodeFloatForKey("i", 0), 3.0f);
    EXPECT_EQ(coder->decodeDoubleForKey("i", 0), 3.0);
    coder->encodeBoolForKey(false, "b");
    // The stored false must win over the default true, which shows that a false value is not taken
    // for a missing key.
    EXPECT_FALSE(coder->decodeBoolForKey("b", true));
    coder->encodeDoubleForKey(0.7, "d");
    EXPECT_EQ(static_cast<RZNumber*>(coder->getEncodeDic()->objectForKey("d"))->valueType(), 3);

    CCDictionary* nested = CCDictionary::create();
    nested->setObject(CCInteger::create(1), "one");
    coder->encodeDictionaryForKey(nested, "dict");
    coder->encodeDictionaryForKey(nullptr, "dict");
    EXPECT_EQ(dump(coder->decodeDictionaryForKey("dict")), "{\"one\":i:1}");
    coder->encodeObjectForKey(nullptr, "record");
    EXPECT_EQ(coder->getEncodeDic()->objectForKey("record"), nullptr);

    // The calls ending in To write into the given target instead of the coder's own dictionary. A
    // null source or a null target makes them do nothing, so "x" and "y" leave no trace.
    CCDictionary* target = CCDictionary::create();
    coder->encodeArrayForKeyTo(CCArray::create(CCBool::create(true), nullptr), "a", target);
    coder->encodeDictionaryForKeyTo(nested, "d", target);
    coder->encodeArrayForKeyTo(nullptr, "x", target);
    coder->encodeDictionaryForKeyTo(nested, "y", nullptr);
    EXPECT_EQ(dump(target), "{\"a\":[b:true],\"d\":{\"one\":i:1}}");
    CCArray* list = CCArray::create();
    // An empty array is still a value and is added as [], whereas the null dictionary below adds
    // no element.
    coder->encodeArrayToArray(CCArray::create(), list);
    coder->encodeDictionaryToArray(nested, list);
    coder->encodeDictionaryToArray(nullptr, list);
    EXPECT_EQ(dump(list), "[[],{\"one\":i:1}]");
}

TEST_F(CoderTest, DepthLimitStopsDeepAndCyclicTrees) {
    RZCoder* coder = RZCoder::create(nullptr);
    // A cycle: the dictionary holds itself through an array.
    CCDictionary* cyclic = CCDictionary::create();
    CCArray* loop = CCArray::create();
    loop->addObject(cyclic);
    loop->addObject(cyclic);  // two paths per level: must not be walked exponentially
    cyclic->setObject(loop, "loop");
    // Reaching the limit must end the whole walk with null. If only the one branch were given up,
    // 512 levels with 256 arrays on the way would leave 2^256 paths to try.
    EXPECT_EQ(coder->getEncodeDictionary(cyclic), nullptr);
    EXPECT_EQ(coder->getEncodeArray(loop), nullptr);
    EXPECT_EQ(coder->getDecodeDictionary(cyclic), nullptr);
    // The dictionary and the array retain each other, so neither would be freed. Emptying the
    // array breaks the ring, and it has to wait until the checks that need the cycle are done.
    loop->removeAllObjects();

    // Records nesting records: 511 record levels under the root fit, 512 do not.
    auto* fits = new Chain(510);
    CCDictionary* root = CCDictionary::create();
    root->setObject(fits, "chain");
    fits->release();
    EXPECT_NE(coder->getEncodeDictionary(root), nullptr);
    auto* tooDeep = new Chain(511);
    // Setting the same key replaces the first chain, so root holds one chain at a time. Chain(511)
    // makes 512 records, which with the root is 513 levels, one more than Chain(510) gave.
    root->setObject(tooDeep, "chain");
    tooDeep->release();
    EXPECT_EQ(coder->getEncodeDictionary(root), nullptr);
    // The limit is per walk: the next walk starts afresh.
    EXPECT_NE(coder->getEncodeDictionary(CCDictionary::create()), nullptr);
}

}  // namespace
