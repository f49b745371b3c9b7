// Object churn, dictionary and formatting costs of the engine's containers and values.
#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCAutoreleasePool.h"
#include "engine/cocoa/CCDictionary.h"
#include "engine/cocoa/CCInteger.h"
#include "engine/cocoa/CCString.h"

using namespace engine;

namespace {

// Times the engine's reference counting, autorelease pool, array, dictionary and string
// formatting, each in a loop of its own. Objects start with the one reference that new gives and
// are released by hand after the loop, unless a pool takes them over. Keys and shared values are
// made before timing starts, so the loops measure the containers rather than their input. Item
// counts are set where a pass handles many objects, which makes the rates per object comparable.
constexpr int kEntries = 10000;

// Returns "frame_0.png" to "frame_9999.png". The keys are all distinct, so a filled dictionary
// really has kEntries entries.
std::vector<std::string> makeKeys() {
    std::vector<std::string> keys;
    keys.reserve(kEntries);
    for (int i = 0; i < kEntries; ++i) keys.push_back("frame_" + std::to_string(i) + ".png");
    return keys;
}

void BM_RetainRelease(benchmark::State& state) {
    auto* object = new CCObject();
    for (auto _ : state) {
        // The count goes from 1 to 2 and back, never to 0, so no destruction is timed.
        object->retain();
        object->release();
    }
    object->release();
}
BENCHMARK(BM_RetainRelease);

// One frame's worth of temporary objects: created, autoreleased, drained.
void BM_AutoreleaseChurn(benchmark::State& state) {
    const int perFrame = static_cast<int>(state.range(0));
    CCPoolManager* pools = CCPoolManager::sharedPoolManager();
    for (auto _ : state) {
        // The pool takes over the only reference, so the pop below destroys the object. Without a
        // pop in each pass, the objects would pile up from one pass to the next.
        for (int i = 0; i < perFrame; ++i) (new CCObject())->autorelease();
        pools->pop();
    }
    state.SetItemsProcessed(state.iterations() * perFrame);
}
BENCHMARK(BM_AutoreleaseChurn)->Arg(100)->Arg(10000);

// Objects kept by an array across the drain: retain through the container, then release.
void BM_ArrayAddRemove(benchmark::State& state) {
    auto* array = new CCArray();
    std::vector<CCObject*> objects;
    // The references held here keep the objects alive when the array lets go of them, so the loop
    // times adding and removing but no deletion.
    for (int i = 0; i < 1000; ++i) objects.push_back(new CCObject());
    for (auto _ : state) {
        for (CCObject* object : objects) array->addObject(object);
        array->removeAllObjects();
    }
    for (CCObject* object : objects) object->release();
    array->release();
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ArrayAddRemove);

void BM_DictionaryInsert(benchmark::State& state) {
    const auto keys = makeKeys();
    auto* value = new CCObject();
    for (auto _ : state) {
        // A new dictionary for each pass makes the timing cover growth from empty, 10,000 inserts
        // and, through the release, the teardown.
        auto* dict = new CCDictionary();
        for (const auto& key : keys) dict->setObject(value, key);
        dict->release();
    }
    value->release();
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_DictionaryInsert);

void BM_DictionaryLookup(benchmark::State& state) {
    const auto keys = makeKeys();
    auto* value = new CCObject();
    auto* dict = new CCDictionary();
    for (const auto& key : keys) dict->setObject(value, key);
    for (auto _ : state) {
        // Every key was stored above, so only successful lookups are measured; a miss may cost
        // something else.
        for (const auto& key : keys) benchmark::DoNotOptimize(dict->objectForKey(key));
    }
    dict->release();
    value->release();
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_DictionaryLookup);

// Fill outside the timing, then remove every key in storing order.
void BM_DictionaryRemove(benchmark::State& state) {
    const auto keys = makeKeys();
    auto* value = new CCObject();
    auto* dict = new CCDictionary();
    for (auto _ : state) {
        // The clock is stopped once per 10,000 removals, not per key, which keeps the cost of
        // pausing small beside the work measured.
        state.PauseTiming();
        // Each pass removes all it stored, so the dictionary is empty here and no key is stored
        // over an existing one.
        for (const auto& key : keys) dict->setObjectUnSafe(value, key);
        state.ResumeTiming();
        for (const auto& key : keys) dict->removeObjectForKey(key);
    }
    dict->release();
    value->release();
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_DictionaryRemove);

// Fill outside the timing, then empty the dictionary at once (also what its destructor does).
void BM_DictionaryRemoveAll(benchmark::State& state) {
    const auto keys = makeKeys();
    auto* value = new CCObject();
    auto* dict = new CCDictionary();
    for (auto _ : state) {
        state.PauseTiming();
        for (const auto& key : keys) dict->setObjectUnSafe(value, key);
        state.ResumeTiming();
        // One call drops all 10,000 entries, while the item count stays per entry, so the rate
        // compares directly with BM_DictionaryRemove.
        dict->removeAllObjects();
    }
    dict->release();
    value->release();
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_DictionaryRemoveAll);

void BM_DictionaryIntegerKeys(benchmark::State& state) {
    auto* value = new CCObject();
    for (auto _ : state) {
        auto* dict = new CCDictionary();
        // The intptr_t counter makes these integer keys, so no string is built or hashed.
        for (intptr_t i = 0; i < kEntries; ++i) dict->setObject(value, i);
        for (intptr_t i = 0; i < kEntries; ++i) benchmark::DoNotOptimize(dict->objectForKey(i));
        for (intptr_t i = 0; i < kEntries; ++i) dict->removeObjectForKey(i);
        dict->release();
    }
    value->release();
    // Three operations per key: a pass counts as 30,000 items. Creating and releasing the
    // dictionary is timed as well, but by then it is empty.
    state.SetItemsProcessed(state.iterations() * kEntries * 3);
}
BENCHMARK(BM_DictionaryIntegerKeys);

void BM_CreateWithFormat(benchmark::State& state) {
    CCPoolManager* pools = CCPoolManager::sharedPoolManager();
    int i = 0;
    for (auto _ : state) {
        // The growing counter varies the text and its length: 5 gives "5:05.05" and 75 gives
        // "75:15.75".
        benchmark::DoNotOptimize(CCString::createWithFormat("%d:%02d.%02d", i, i % 60, i % 100));
        // Draining after every 256 strings bounds the memory held and spreads the cost of
        // destroying them over the passes.
        if (++i % 256 == 0) pools->pop();
    }
    // Frees the up to 255 strings left since the last drain.
    pools->pop();
}
BENCHMARK(BM_CreateWithFormat);

// The same formatting through a fresh 100 KiB work buffer per call, for comparison.
__attribute__((format(printf, 1, 2))) CCString* formatThroughLargeBuffer(const char* format, ...) {
    char* buffer = static_cast<char*>(std::malloc(100 * 1024));
    va_list args;
    va_start(args, format);
    // The size bounds the write: longer text would be cut at 102,399 characters plus the
    // terminator.
    std::vsnprintf(buffer, 100 * 1024, format, args);
    va_end(args);
    CCString* string = CCString::create(buffer);
    std::free(buffer);
    return string;
}

// Uses the same values and the same drain interval as BM_CreateWithFormat, so the two differ only
// in how the text is formatted.
void BM_FormatThroughLargeBuffer(benchmark::State& state) {
    CCPoolManager* pools = CCPoolManager::sharedPoolManager();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(formatThroughLargeBuffer("%d:%02d.%02d", i, i % 60, i % 100));
        if (++i % 256 == 0) pools->pop();
    }
    pools->pop();
}
BENCHMARK(BM_FormatThroughLargeBuffer);

}  // namespace
