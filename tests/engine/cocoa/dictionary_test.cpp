/*
 * Tests the dictionary as an ordered map with either string or integer keys: what a lookup finds,
 * which order the keys come back in and who owns the values. Storing order is the thread through
 * nearly all of it, read back by listing the keys or walking the entries. Tracked values call back
 * into the dictionary while they die, to show what state it is in at that moment. A generator of
 * keys that share one FNV-1a value checks that the table's bucket chains stay short even for such
 * input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCBool.h"
#include "engine/cocoa/CCDictionary.h"
#include "engine/cocoa/CCFloat.h"
#include "engine/cocoa/CCInteger.h"
#include "engine/cocoa/CCString.h"
#include "tracked_object.h"

using namespace engine;

namespace {

// The list of deaths has to stay declared above the guard, because members are destroyed in
// reverse order and the drain may still add tags.
class DictionaryTest : public ::testing::Test {
protected:
    std::vector<int> deaths;  // outlives the pool drained by the guard
    PoolGuard guard;

    // Returns the keys in storing order. The cast assumes string keys, so a dictionary with
    // integer keys must not be passed in.
    static std::vector<std::string> keysOf(CCDictionary* dict) {
        std::vector<std::string> keys;
        CCArray* all = dict->allKeys();
        // A dictionary that has never held an entry returns null here, not an empty array.
        if (!all) return keys;
        for (CCObject* key : *all) keys.push_back(static_cast<CCString*>(key)->getString());
        return keys;
    }
};

// 32-bit FNV-1a from a given state.
uint32_t fnv1a(const std::string& text, uint32_t state = 2166136261u) {
    // Going through unsigned char keeps bytes above 127 from being sign-extended into the upper
    // bits of the state. Passing in an earlier result as the state continues the hash, so a key
    // can be hashed block by block.
    for (unsigned char c : text) state = (state ^ c) * 16777619u;
    return state;
}

// 2^stages different keys with one FNV-1a value. At each stage two 5-byte blocks take the
// running state to the same next state, doubling the set: among the four-letter prefixes
// (a to r), two whose states differ only in the low byte are found by the birthday bound,
// and the fifth byte of each cancels that difference.
std::vector<std::string> fnvCollidingKeys(int stages) {
    std::vector<std::string> keys = {""};
    uint32_t state = 2166136261u;
    for (int stage = 0; stage < stages; ++stage) {
        auto prefixOf = [](uint32_t n) {
            std::string prefix(4, 'a');
            for (char& c : prefix) {
                // Writes n in base 18, lowest digit first: n = 19 gives "bbaa". The search loop
                // below mixes in the same letters in the same order, so the two have to change
                // together.
                c = static_cast<char>('a' + n % 18);
                n /= 18;
            }
            return prefix;
        };
        // Prefixes by the high 24 bits of the state after them, in an open-addressed table of
        // (state << 32 | prefix number + 1); zero marks a free slot.
        std::vector<uint64_t> seen(size_t(1) << 18, 0);
        std::string first;
        std::string second;
        for (uint32_t n = 0; n < 18 * 18 * 18 * 18 && first.empty(); ++n) {
            // Hashes the prefix straight from its number, without building a string for each
            // candidate.
            uint32_t after = state;
            for (uint32_t rest = n, i = 0; i < 4; ++i, rest /= 18)
                after = (after ^ ('a' + rest % 18)) * 16777619u;
            // The mask works as a modulo because the table size is a power of two. It keeps only
            // 18 of the 24 bits compared, so unrelated states can meet in one slot.
            for (size_t slot = (after >> 8) & (seen.size() - 1);; slot = (slot + 1) & (seen.size() - 1)) {
                if (seen[slot] == 0) {
                    // Storing n + 1 keeps an occupied slot different from zero even for prefix 0.
                    seen[slot] = uint64_t(after) << 32 | (n + 1);
                    break;
                }
                const uint32_t other = static_cast<uint32_t>(seen[slot] >> 32);
                // The slot is taken by a state with another high part, so probing moves on to the
                // next one.
                if ((other >> 8) != (after >> 8)) continue;
                // FNV-1a XORs the byte in before it multiplies. With equal high bits, last bytes
                // that differ by exactly this value make both states equal before the
                // multiplication, and so after it.
                const unsigned difference = (other ^ after) & 0xff;
                // A difference of 6 gives the bytes 1 and 7. A difference of 1 would turn 1 into
                // 0, so that case uses 2 and 3.
                const unsigned last = difference == 1 ? 2 : 1;  // never a zero byte
                first = prefixOf(static_cast<uint32_t>(seen[slot]) - 1) + static_cast<char>(last);
                second = prefixOf(n) + static_cast<char>(last ^ difference);
                break;
            }
        }
        // No pair was found; the empty result then fails the caller's check on the number of keys.
        if (first.empty()) return {};
        // The second block leads to the same state, so one value serves all keys built so far.
        state = fnv1a(first, state);
        std::vector<std::string> doubled;
        // Each key is continued by both blocks, so the set goes 1, 2, 4 and so on, and the keys
        // grow by 5 bytes a stage.
        for (const std::string& key : keys) {
            doubled.push_back(key + first);
            doubled.push_back(key + second);
        }
        keys.swap(doubled);
    }
    return keys;
}

// The longest bucket chain of the dictionary's table: the entries one lookup may compare.
unsigned longestChain(CCDictionary* dict) {
    // uthash reaches its table through the handle of any entry, so the dictionary must not be
    // empty.
    const UT_hash_table* table = dict->firstElement()->hh.tbl;
    unsigned longest = 0;
    for (unsigned i = 0; i < table->num_buckets; ++i) longest = std::max(longest, table->buckets[i].count);
    return longest;
}

}  // namespace

// Keys made to collide under an unkeyed hash (FNV-1a, as a hostile file can carry them)
// spread over the table like any others: no lookup walks more than a short chain, so
// filling the table stays linear. The storing order is untouched.
TEST_F(DictionaryTest, KeysCollidingUnderAnUnkeyedHashStillSpreadOverTheTable) {
    // Eleven stages give 2^11 = 2048 keys of 55 bytes each.
    const std::vector<std::string> keys = fnvCollidingKeys(11);
    ASSERT_EQ(keys.size(), 2048u);
    // Confirms that the keys really collide; without this, short chains would prove nothing.
    for (const std::string& key : keys) ASSERT_EQ(fnv1a(key), fnv1a(keys.front())) << key;

    auto* dict = CCDictionary::create();
    for (size_t i = 0; i < keys.size(); ++i) dict->setObject(CCInteger::create(static_cast<int>(i)), keys[i]);
    ASSERT_EQ(dict->count(), keys.size());
    // In a single shared chain, filling the table would take about 2048 * 2047 / 2, or 2.1
    // million, comparisons.
    EXPECT_LE(longestChain(dict), 40u);
    // uthash sets this flag when it stops adding buckets because doing so no longer shortens the
    // chains.
    EXPECT_EQ(dict->firstElement()->hh.tbl->noexpand, 0u);
    EXPECT_EQ(keysOf(dict), keys);
    for (size_t i = 0; i < keys.size(); ++i) {
        // The checked cast gives null both for a missing key and for a value of another type.
        auto* value = dynamic_cast<CCInteger*>(dict->objectForKey(keys[i]));
        ASSERT_NE(value, nullptr) << keys[i];
        EXPECT_EQ(value->getValue(), static_cast<int>(i));
    }
}

TEST_F(DictionaryTest, ReplacingMovesTheKeyToTheEnd) {
    auto* dict = CCDictionary::create();
    auto* b = CCString::create("b");
    dict->setObject(b, "beta");
    dict->setObject(CCString::create("a"), "alpha");
    dict->setObject(CCString::create("g"), "gamma");

    dict->setObject(b, "beta");  // same object: nothing changes
    EXPECT_EQ(keysOf(dict), (std::vector<std::string>{"beta", "alpha", "gamma"}));
    // One reference belongs to the pool and one to the dictionary; storing the same object again
    // adds none.
    EXPECT_EQ(b->retainCount(), 2u);

    // A different object replaces the entry by removing it and appending a new one, so "beta" goes
    // from first to last and b keeps only the pool's reference.
    dict->setObject(CCString::create("b2"), "beta");
    EXPECT_EQ(keysOf(dict), (std::vector<std::string>{"alpha", "gamma", "beta"}));
    EXPECT_EQ(b->retainCount(), 1u);
    EXPECT_STREQ(dict->valueForKey("beta")->getCString(), "b2");
}

TEST_F(DictionaryTest, RemovalKeepsTheOrderOfTheOthers) {
    auto* dict = CCDictionary::create();
    for (const char* key : {"k1", "k2", "k3", "k4"}) dict->setObject(CCString::create(key), key);
    dict->removeObjectForKey("k2");
    // Removing an unknown key changes nothing.
    dict->removeObjectForKey("absent");
    EXPECT_EQ(keysOf(dict), (std::vector<std::string>{"k1", "k3", "k4"}));
    // A key that was removed earlier is treated as new and goes to the end, not back to its old
    // place.
    dict->setObject(CCString::create("again"), "k2");
    EXPECT_EQ(keysOf(dict), (std::vector<std::string>{"k1", "k3", "k4", "k2"}));
    dict->removeObjectsForKeys(CCArray::create(CCString::create("k3"), CCString::create("k1"), nullptr));
    EXPECT_EQ(keysOf(dict), (std::vector<std::string>{"k4", "k2"}));
}

TEST_F(DictionaryTest, LookupsOfMissingKeys) {
    auto* dict = CCDictionary::create();
    EXPECT_EQ(dict->allKeys(), nullptr);
    EXPECT_EQ(dict->count(), 0u);
    EXPECT_EQ(dict->objectForKey("x"), nullptr);
    // Lookups do not settle the key kind, so either sort of key may be asked for before the first
    // store.
    EXPECT_EQ(dict->objectForKey(1), nullptr);
    dict->removeObjectForKey("x");  // key kind none: nothing
    EXPECT_EQ(dict->getKeyType(), CCDictionary::kCCDictUnknown);

    // valueForKey returns an empty string, never null, both for a value that is not a string and
    // for a missing key. A caller who has to tell these apart needs objectForKey.
    dict->setObject(CCInteger::create(3), "n");
    CCString* value = dict->valueForKey("n");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->length(), 0u);
    EXPECT_EQ(dict->valueForKey("missing")->length(), 0u);
}

TEST_F(DictionaryTest, IntegerKeysComeBackAsIntegers) {
    auto* dict = CCDictionary::create();
    dict->setObject(CCString::create("seven"), 7);
    dict->setObject(CCString::create("three"), 3);
    // The first store settles the kind of key.
    EXPECT_EQ(dict->getKeyType(), CCDictionary::kCCDictInt);
    CCArray* keys = dict->allKeys();
    ASSERT_EQ(keys->count(), 2u);
    // Keys come back in storing order, 7 before 3, not sorted.
    EXPECT_EQ(static_cast<CCInteger*>(keys->objectAtIndex(0))->getValue(), 7);
    EXPECT_EQ(static_cast<CCInteger*>(keys->objectAtIndex(1))->getValue(), 3);
    // The key objects are made for this array, which is their only owner.
    EXPECT_EQ(keys->objectAtIndex(0)->retainCount(), 1u);
    EXPECT_STREQ(dict->valueForKey(3)->getCString(), "three");
    dict->removeObjectForKey(7);
    EXPECT_EQ(dict->objectForKey(7), nullptr);
    EXPECT_EQ(dict->count(), 1u);
}

TEST_F(DictionaryTest, RemoveAllKeepsTheKeyKind) {
    auto* dict = new CCDictionary();
    auto* value = new TrackedObject(&deaths, 1);
    dict->setObject(value, 5);
    // The dictionary is now the only owner, so emptying it has to destroy the value.
    value->release();
    dict->removeAllObjects();
    EXPECT_EQ(deaths, std::vector<int>{1});
    EXPECT_EQ(dict->count(), 0u);
    EXPECT_EQ(dict->getKeyType(), CCDictionary::kCCDictInt);
    dict->release();
}

TEST_F(DictionaryTest, LongKeysAreStoredAndFoundWhole) {
    auto* dict = CCDictionary::create();
    // The key has 300 characters and its tail is the final 255, all of them 'k'. A table that kept
    // only the end of a long key would take the two for one.
    const std::string longKey = std::string(45, 'p') + std::string(255, 'k');
    const std::string tail = longKey.substr(longKey.size() - 255);
    auto* value = CCString::create("v");
    dict->setObject(value, longKey);
    EXPECT_EQ(dict->objectForKey(longKey), value);
    EXPECT_EQ(dict->objectForKey(tail), nullptr);  // keys sharing a tail stay distinct
    dict->setObject(CCString::create("w"), tail);
    EXPECT_EQ(dict->count(), 2u);
    EXPECT_EQ(keysOf(dict), (std::vector<std::string>{longKey, tail}));
    dict->removeObjectForKey(longKey);
    EXPECT_EQ(keysOf(dict), std::vector<std::string>{tail});
}

TEST_F(DictionaryTest, DeepCopyKeepsKeysOrderAndCopiesValues) {
    auto* dict = CCDictionary::create();
    dict->setObject(CCString::create("one"), "b");
    dict->setObject(CCInteger::create(2), "a");
    dict->setObject(CCBool::create(true), "c");
    dict->setObject(CCFloat::create(0.5f), "d");
    // A plain object has no copy of its own, so the entry "e" is dropped while the others keep
    // their order.
    auto* plain = new CCObject();
    dict->setObject(plain, "e");
    plain->release();

    // copy() hands its result to the caller, who has to release it.
    auto* copy = static_cast<CCDictionary*>(dict->copy());
    EXPECT_EQ(keysOf(copy), (std::vector<std::string>{"b", "a", "c", "d"}));  // no copy support: left out
    for (const char* key : {"b", "a", "c", "d"}) {
        CCObject* copied = copy->objectForKey(key);
        ASSERT_NE(copied, nullptr) << key;
        EXPECT_NE(copied, dict->objectForKey(key)) << key;
        EXPECT_EQ(copied->retainCount(), 1u) << key;
    }
    EXPECT_TRUE(copy->objectForKey("b")->isEqual(dict->objectForKey("b")));
    EXPECT_EQ(static_cast<CCInteger*>(copy->objectForKey("a"))->getValue(), 2);
    copy->release();

    // Copying an empty dictionary still gives a dictionary, not null.
    auto* empty = static_cast<CCDictionary*>(CCDictionary::create()->copy());
    EXPECT_EQ(empty->count(), 0u);
    empty->release();
}

TEST_F(DictionaryTest, ValuesSeeTheDictionaryConsistentWhenReleased) {
    auto* dict = new CCDictionary();
    auto* first = new TrackedObject(&deaths, 1);
    auto* second = new TrackedObject(&deaths, 2);
    dict->setObject(first, "first");
    dict->setObject(second, "second");
    first->release();
    second->release();
    unsigned int countSeen = 99;
    // Starts as a non-null value, so the null checked later can only come from the lookup made
    // inside the destructor.
    CCObject* foundSeen = first;
    first->onDestroy = [&] {
        countSeen = dict->count();
        foundSeen = dict->objectForKey("first");
    };
    // The entry is unlinked before its value is released, so the dying value finds one entry left
    // and no longer finds itself.
    dict->removeObjectForKey("first");
    EXPECT_EQ(countSeen, 1u);
    EXPECT_EQ(foundSeen, nullptr);

    // Replacing a value by its own child: the old value lives until the new one is in.
    auto* parent = new CCDictionary();
    auto* child = new CCString("child");
    parent->setObject(child, "x");
    child->release();  // the parent is its only owner
    dict->setObject(parent, "second");
    parent->release();
    // Releasing parent destroys it and drops its reference to child. If that came before the
    // dictionary had retained child, the object being stored would already be gone. Done in the
    // right order, child goes from 1 to 2 and back to 1.
    dict->setObject(child, "second");
    EXPECT_EQ(dict->objectForKey("second"), child);
    EXPECT_EQ(child->retainCount(), 1u);
    dict->release();
    EXPECT_EQ(deaths, (std::vector<int>{1, 2}));
}

// Emptying frees the table at once: a value released on the way never reaches a freed
// entry, and what it stores meanwhile is emptied too.
TEST_F(DictionaryTest, RemoveAllWithValuesThatReachBack) {
    auto* dict = new CCDictionary();
    for (int i = 1; i <= 3; ++i) {
        auto* value = new TrackedObject(&deaths, i);
        dict->setObject(value, "k" + std::to_string(i));
        value->release();
    }
    // Borrowed from the dictionary, which owns it alone; the pointer is dead once the table is
    // emptied.
    auto* middle = static_cast<TrackedObject*>(dict->objectForKey("k2"));
    unsigned int countSeen = 99;
    CCObject* foundSeen = middle;
    middle->onDestroy = [&] {
        // The value of "k3" has not been released yet at this point, but its entry is already out
        // of reach.
        countSeen = dict->count();
        foundSeen = dict->objectForKey("k3");
        auto* late = new TrackedObject(&deaths, 4);
        // Stores into the dictionary while it is being emptied. The entry must not survive the
        // call, which is why the count below is 0.
        dict->setObject(late, "late");
        late->release();
    };
    dict->removeAllObjects();
    EXPECT_EQ(countSeen, 0u);
    EXPECT_EQ(foundSeen, nullptr);
    EXPECT_EQ(dict->count(), 0u);
    // The original values die in storing order, and the late one follows after them.
    EXPECT_EQ(deaths, (std::vector<int>{1, 2, 3, 4}));
    // The dictionary stays usable after such an emptying.
    dict->setObject(CCString::create("again"), "k1");
    EXPECT_EQ(keysOf(dict), (std::vector<std::string>{"k1"}));
    dict->release();
}

TEST_F(DictionaryTest, ReplacingUnderTheEntrysOwnKeyText) {
    auto* dict = CCDictionary::create();
    dict->setObject(CCString::create("old"), std::string(40, 'z'));
    CCDictElement* element = dict->firstElement();
    // The key passed in comes from the very entry that this call replaces, so its text has to
    // outlast the removal of that entry. At 40 characters it is too long for the inline buffer of
    // common std::string implementations and lies on the heap.
    dict->setObject(CCString::create("new"), element->getStrKeyString());
    EXPECT_EQ(keysOf(dict), std::vector<std::string>{std::string(40, 'z')});
    EXPECT_STREQ(dict->valueForKey(std::string(40, 'z'))->getCString(), "new");
}

TEST_F(DictionaryTest, ForeachWalksInStoringOrderAndAllowsRemovingTheCurrentEntry) {
    auto* dict = CCDictionary::create();
    for (int i = 0; i < 6; ++i) dict->setObject(CCInteger::create(i), "key" + std::to_string(i));
    std::vector<std::string> walked;
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(dict, element) {
        walked.push_back(element->getStrKey());
        if (static_cast<CCInteger*>(element->getObject())->getValue() % 2 == 0) {
            // The walk must already know the next entry before the body runs, since this call
            // takes the current one away. The element must not be used after it.
            dict->removeObjectForElememt(element);
        }
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"key0", "key1", "key2", "key3", "key4", "key5"}));
    EXPECT_EQ(keysOf(dict), (std::vector<std::string>{"key1", "key3", "key5"}));
}

TEST_F(DictionaryTest, ManyEntriesStayReachableInOrder) {
    auto* dict = CCDictionary::create();
    const int n = 10000;
    for (int i = 0; i < n; ++i) dict->setObject(CCInteger::create(i), "k" + std::to_string(i));
    // Removes every even number, leaving 5000 entries with holes throughout the table.
    for (int i = 0; i < n; i += 2) dict->removeObjectForKey("k" + std::to_string(i));
    ASSERT_EQ(dict->count(), static_cast<unsigned int>(n / 2));
    int expected = 1;
    // Follows the links between entries, which must give 1, 3, 5 and so on up to 9999.
    for (CCDictElement* e = dict->firstElement(); e; e = e->next(), expected += 2) {
        ASSERT_EQ(static_cast<CCInteger*>(e->getObject())->getValue(), expected);
    }
    // Looks the survivors up by key as well, since the order links and the bucket chains are
    // separate structures and could disagree.
    for (int i = 1; i < n; i += 2) {
        ASSERT_EQ(static_cast<CCInteger*>(dict->objectForKey("k" + std::to_string(i)))->getValue(), i);
    }
}
