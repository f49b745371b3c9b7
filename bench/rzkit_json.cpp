// JSON reader and writer throughput beside nlohmann::json (also its ordered form, which keeps
// keys in storing order as our dictionaries do) and RapidJSON on the same inputs, the cost of
// freeing each reader's tree on its own, and of saving and loading a save-file-sized archive.
// Ratios: --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true, medians.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "RZKit/RZCoder/RZCoder.h"
#include "RZKit/RZCoder/RZCoding.h"
#include "RZKit/RZCoder/RZKeyedArchiver.h"
#include "RZKit/RZJson/RZJSON.h"
#include "engine/engine.h"

using namespace engine;
using namespace razorbill;

namespace {

// A featured-games list of 200 games, as the list server answers it.
std::string featuredGames() {
    std::string text = "{\"FeaturedGames\":[";
    for (int i = 0; i < 200; ++i) {
        char game[1024];
        std::snprintf(game, sizeof game,
                      "%s{\"AppID\":\"%d\",\"Name\":\"Lantern Game %d\",\"NameZh\":\"\\u706f\\u7b3c %d\","
                      "\"BundleID\":\"com.example.game%d\",\"UrlScheme\":\"lanterngame%d\","
                      "\"AppUrl\":\"https://apps.example.com/app/id%d?mt=8\","
                      "\"IconUrl\":\"https://cdn.example.com/icons/%d/icon_512.png\","
                      "\"IconVersion\":\"%d\",\"Price\":\"%d.99\"}",
                      i ? "," : "", 900000000 + i * 37, i, i, i, i, 900000000 + i * 37, i, i % 7, i % 5);
        text += game;
    }
    return text + "]}";
}

// The game's save file plain text: three records.
std::string saveRecord() {
    // Each record is wrapped in an object that names its class and holds its values one level
    // deeper, so even this small input nests three objects deep.
    return "{\"appInfo\":{\"CodingClass\":\"RZCoder\",\"CodingValue\":{\"version\":\"1.2.0\",\"launchCount\":"
           "57,"
           "\"ratePrompted\":false,\"lastRatePrompt\":1734000000.250000}},"
           "\"appSetting\":{\"CodingClass\":\"RZCoder\",\"CodingValue\":{\"music\":true,\"sound\":true}},"
           "\"gameUser\":{\"CodingClass\":\"RZCoder\",\"CodingValue\":{\"bestTime\":123456}}}";
}

// About 5 MB of mixed content: objects, arrays, escaped and non-ASCII strings, ints,
// 64-bit ints, decimals, words and nulls.
std::string mixedDocument() {
    std::string text = "[";
    unsigned seed = 12345;
    auto next = [&seed]() {
        // A linear congruential generator with a fixed seed: unsigned overflow wraps by
        // definition, so the sequence repeats on every run. The low bits of such a generator have
        // short cycles, so the shift drops eight of them and the mask keeps 24, giving 0 to
        // 16,777,215.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFFFF;
    };
    int i = 0;
    // The size is checked before each item, so the text passes 5,000,000 bytes by less than one
    // item.
    while (text.size() < 5 * 1000 * 1000) {
        char item[1024];
        std::snprintf(
            item, sizeof item,
            "%s{\"id\":%d,\"uid\":%llu,\"score\":%d.%03d,\"ratio\":-0.%06u,\"name\":\"player \\\"%u\\\"\","
            "\"city\":\"\xe5\x8c\x97\xe4\xba\xac %u\",\"tags\":[\"a%u\",\"b\\n%u\",\"c\\u00e9\"],"
            "\"flags\":[true,false,null],\"pos\":{\"x\":%d,\"y\":%d,\"z\":%u.5e2},\"note\":null}",
            i ? "," : "", i, 5000000000ULL + next(), static_cast<int>(next() % 100000),
            static_cast<int>(next() % 1000), next() % 1000000, next(), next(), next(), next(),
            static_cast<int>(next() % 2000) - 1000, static_cast<int>(next() % 2000) - 1000, next() % 100);
        text += item;
        ++i;
    }
    return text + "]";
}

const std::string& input(int which) {
    // The first call builds all three texts, whichever one it asks for. Callers take their
    // reference before the timed loop, so this cost stays out of the results. The order has to
    // match kNames and kTreesPerRound, which use the same index.
    static const std::string inputs[] = {featuredGames(), saveRecord(), mixedDocument()};
    return inputs[which];
}

const char* const kNames[] = {"featured_games", "save_record", "mixed_5MB"};

// Releases what the current pool holds. A tree that nobody retained is freed here, so callers
// choose by the place of this call whether teardown is timed.
void drainPool() { CCPoolManager::sharedPoolManager()->getCurReleasePool()->clear(); }

void BM_Parse_RZJson(benchmark::State& state) {
    const std::string& text = input(static_cast<int>(state.range(0)));
    RZJsonParser* parser = new RZJsonParser();
    // A pool of its own on top, so that draining in the loop touches only objects autoreleased
    // from here on.
    CCPoolManager::sharedPoolManager()->push();
    for (auto _ : state) {
        benchmark::DoNotOptimize(parser->objectWithBytes(text.data(), text.size()));
        // Drained inside the timing, to match the other readers, whose documents are destroyed at
        // the end of each pass. Without it the trees of all passes would pile up in memory.
        drainPool();
    }
    parser->release();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.SetLabel(kNames[state.range(0)]);
}

void BM_Parse_Nlohmann(benchmark::State& state) {
    const std::string& text = input(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        nlohmann::json document = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.SetLabel(kNames[state.range(0)]);
}

void BM_Parse_NlohmannOrdered(benchmark::State& state) {
    const std::string& text = input(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The ordered form keeps members in insertion order, where plain nlohmann::json sorts them
        // by key in a map.
        nlohmann::ordered_json document = nlohmann::ordered_json::parse(text);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.SetLabel(kNames[state.range(0)]);
}

void BM_Parse_RapidJSON(benchmark::State& state) {
    const std::string& text = input(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A new Document each pass, so its allocator starts empty and its release is timed along
        // with the parse.
        rapidjson::Document document;
        document.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(document.HasParseError());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.SetLabel(kNames[state.range(0)]);
}

void BM_Write_RZJson(benchmark::State& state) {
    const std::string& text = input(static_cast<int>(state.range(0)));
    CCPoolManager::sharedPoolManager()->push();
    RZJsonParser* parser = new RZJsonParser();
    CCObject* tree = parser->objectWithBytes(text.data(), text.size());
    // The reader's result belongs to the pool; this reference keeps the tree alive for the whole
    // loop whatever happens to the pool.
    tree->retain();
    RZJsonWriter* writer = new RZJsonWriter();
    // One string serves all passes, so its capacity can be reused, while the nlohmann and
    // RapidJSON versions start with a new buffer each time. The byte count relies on writeObject
    // replacing the content and not appending to it.
    std::string out;
    size_t bytes = 0;
    for (auto _ : state) {
        writer->writeObject(tree, &out);
        bytes += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    writer->release();
    // Drops only the reference taken above; the pool's own goes with the drain below.
    tree->release();
    parser->release();
    drainPool();
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.SetLabel(kNames[state.range(0)]);
}

void BM_Write_Nlohmann(benchmark::State& state) {
    const std::string& text = input(static_cast<int>(state.range(0)));
    nlohmann::json document = nlohmann::json::parse(text);
    // Throughput is counted on the text written, not on the input, because a writer may format
    // numbers and escapes differently and produce another length.
    size_t bytes = 0;
    for (auto _ : state) {
        std::string out = document.dump();
        bytes += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.SetLabel(kNames[state.range(0)]);
}

void BM_Write_RapidJSON(benchmark::State& state) {
    const std::string& text = input(static_cast<int>(state.range(0)));
    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    size_t bytes = 0;
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document.Accept(writer);
        bytes += buffer.GetSize();
        benchmark::DoNotOptimize(buffer.GetString());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.SetLabel(kNames[state.range(0)]);
}

// The same reads with the release of the result left out of the timing: what the
// reader itself costs, apart from the containers' and the allocator's teardown.
void BM_ParseOnly_RZJson(benchmark::State& state) {
    const std::string& text = input(static_cast<int>(state.range(0)));
    RZJsonParser* parser = new RZJsonParser();
    CCPoolManager::sharedPoolManager()->push();
    for (auto _ : state) {
        benchmark::DoNotOptimize(parser->objectWithBytes(text.data(), text.size()));
        // Pausing and resuming have a cost of their own, which weighs most on the small
        // save_record input.
        state.PauseTiming();
        drainPool();
        state.ResumeTiming();
    }
    parser->release();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.SetLabel(kNames[state.range(0)]);
}

void BM_ParseOnly_Nlohmann(benchmark::State& state) {
    const std::string& text = input(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // On the heap so that the delete can fall inside the pause; a local would be destroyed at
        // the end of the pass, after timing has resumed.
        auto* document = new nlohmann::json(nlohmann::json::parse(text));
        benchmark::DoNotOptimize(document);
        state.PauseTiming();
        delete document;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.SetLabel(kNames[state.range(0)]);
}

// Freeing alone: each round reads enough trees untimed (a small input many times over), then
// times dropping them all. Reported per tree.
constexpr int kTreesPerRound[] = {20, 2000, 1};

void BM_Free_RZJson(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const std::string& text = input(which);
    RZJsonParser* parser = new RZJsonParser();
    CCPoolManager::sharedPoolManager()->push();
    std::vector<CCObject*> trees(kTreesPerRound[which]);
    for (auto _ : state) {
        state.PauseTiming();
        for (CCObject*& tree : trees) {
            tree = parser->objectWithBytes(text.data(), text.size());
            tree->retain();
        }
        // Drops the pool's references while the clock is stopped, leaving one reference per tree.
        // Without this the timed releases would only lower counts and free nothing.
        drainPool();
        state.ResumeTiming();
        for (CCObject* tree : trees) tree->release();
    }
    parser->release();
    // Items are trees: 10 rounds of the save record count as 10 * 2000 = 20,000.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * trees.size()));
    state.SetLabel(kNames[which]);
}

template <typename Json>
void freeNlohmann(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const std::string& text = input(which);
    std::vector<std::unique_ptr<Json>> trees(kTreesPerRound[which]);
    for (auto _ : state) {
        state.PauseTiming();
        // Every pointer is null here, from the start or from the last round's reset, so the
        // assignment frees no older tree.
        for (auto& tree : trees) tree = std::make_unique<Json>(Json::parse(text));
        state.ResumeTiming();
        for (auto& tree : trees) tree.reset();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * trees.size()));
    state.SetLabel(kNames[which]);
}

void BM_Free_Nlohmann(benchmark::State& state) { freeNlohmann<nlohmann::json>(state); }
void BM_Free_NlohmannOrdered(benchmark::State& state) { freeNlohmann<nlohmann::ordered_json>(state); }

// DenseRange(0, 2) runs each benchmark with 0, 1 and 2, used as the index into the inputs, kNames
// and kTreesPerRound. A further input needs an entry in all three and a wider range here.
BENCHMARK(BM_Parse_RZJson)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Parse_Nlohmann)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Parse_NlohmannOrdered)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Free_RZJson)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Free_Nlohmann)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Free_NlohmannOrdered)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Parse_RapidJSON)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseOnly_RZJson)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseOnly_Nlohmann)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Write_RZJson)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Write_Nlohmann)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Write_RapidJSON)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The save file's three records.
class Record : public RZCoding {
public:
    // Each record writes all seven values, so an archive of three holds 21, where the text from
    // saveRecord splits the same seven among its records.
    void encodeWithCoder(RZCoder* coder) override {
        coder->encodeStringForKey(CCString::create("1.2.0"), "version");
        coder->encodeIntForKey(57, "launchCount");
        coder->encodeBoolForKey(false, "ratePrompted");
        coder->encodeDoubleForKey(1734000000.25, "lastRatePrompt");
        coder->encodeBoolForKey(true, "music");
        coder->encodeBoolForKey(true, "sound");
        coder->encodeIntForKey(123456, "bestTime");
    }
    // Reads nothing back, so a load through this class spends no time on looking up fields.
    void initWithCoder(RZCoder*) override {}
};

std::string benchFolder() {
    char pattern[] = "/tmp/rzkit-bench-XXXXXX";
    // mkdtemp fills the pattern in place and returns null on failure, in which case the shared
    // /tmp is used. The result is copied into the returned string, so the local array may go.
    return mkdtemp(pattern) ? pattern : "/tmp";
}

// A save of three records in a fresh folder, removed with the file at the end.
struct ArchiveFixture {
    ArchiveFixture() {
        // Pushed before anything else, so objects autoreleased during setup and in the loops land
        // in this pool.
        CCPoolManager::sharedPoolManager()->push();
        folder = benchFolder();
        path = new CCString(folder + "/userdata.bin");
        key = new CCString("kTorchLedgerCipherZ");
        root = new CCDictionary();
        for (const char* name : {"appInfo", "appSetting", "gameUser"}) {
            auto* record = new Record();
            root->setObject(record, name);
            // Gives up the creating reference, leaving the record to the dictionary.
            record->release();
        }
    }
    ~ArchiveFixture() {
        // The file goes before the folder because rmdir removes only empty folders, and both go
        // before path is released because its text is still needed.
        unlink(path->getCString());
        rmdir(folder.c_str());
        root->release();
        key->release();
        path->release();
    }

    std::string folder;
    CCString* path;
    CCString* key;
    CCDictionary* root;
};

// Encode, JSON, RC4, base64, property list, fsync and rename.
void BM_ArchiveSave(benchmark::State& state) {
    ArchiveFixture archive;
    for (auto _ : state) {
        if (!RZKeyedArchiver::archiveDictionarytoFile(archive.root, archive.key, archive.path)) {
            state.SkipWithError("save failed");
        }
        // Timed on purpose: the temporaries of each save are freed before the next one starts.
        drainPool();
    }
}

void BM_ArchiveLoad(benchmark::State& state) {
    ArchiveFixture archive;
    // Written once outside the timing, with the same key and path as the loads below, so every
    // pass reads the same file.
    RZKeyedArchiver::archiveDictionarytoFile(archive.root, archive.key, archive.path);
    for (auto _ : state) {
        benchmark::DoNotOptimize(RZKeyedArchiver::unarchiveFromFile(archive.key, archive.path));
        drainPool();
    }
}

BENCHMARK(BM_ArchiveSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArchiveLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
